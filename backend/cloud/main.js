'use strict';
// Cloud functions of the Varnelle backend.
//
// Every function acts for the signed-in caller only and computes its answer
// from the database; nothing is kept in memory between requests, so several
// server processes can share one database. Cloud code reads and writes with
// the master key and does its own checks of who may see or change a match.
// Every call also carries `appVerisionNo` (the app's version text), which the
// functions accept and do not otherwise use.
//
// Each file below defines the functions and triggers of one concern; the
// shared checks and records are in params.js and records.js.

require('./lists');
require('./challenges');
require('./pairing');
require('./scores');
require('./friends');
require('./hooks');
