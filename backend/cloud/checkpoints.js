'use strict';
// Named points between the steps of a cloud function whose steps must all
// happen or none. They do nothing here: the backend's tests hold a call at
// one of them (tests/backend/echo-cloud.js, on a server started with
// VARNELLE_TEST_PAUSE) to stop the server or the database just there.

const hooks = { reached: async () => {} };

const checkpoint = name => hooks.reached(name);

module.exports = { checkpoint, hooks };
