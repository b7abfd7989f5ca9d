#pragma once
// The controls of the desktop's stand-ins for the platform's services, for tests: what a
// phone would have of itself (a share target, a network that goes away) is set here, and
// what the stand-ins were asked to do (sheets shown, sounds played, URLs opened, log
// lines) is read here. The app reaches the services through their interfaces alone.
#include "platform/archive_desktop.h"
#include "platform/log_desktop.h"
#include "platform/media_desktop.h"
#include "platform/native_desktop.h"
#include "platform/network_desktop.h"
#include "platform/photos_desktop.h"
#include "platform/share_desktop.h"
#include "platform/store_desktop.h"
