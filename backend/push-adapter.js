'use strict';
// Parse Server push adapter that hands every notification to the push relay
// (push-relay.js describes its protocol). Devices are addressed by their
// device token: Parse Server hands in the installations of a push (Apple
// devices); cloud code hands in Android users' device tokens through
// sendToDevices, since Android devices have no installation.
//
// The relay's key is read from its file at every send, so a relay started
// again with a new key is reached without restarting Parse Server.

const fs = require('fs');

const TIMEOUT_MS = 5000;

class RelayPushAdapter {
  // relayURL: the relay's HTTP address (http://127.0.0.1:PORT); keyFile: the
  // file holding the relay key; log: where failures are written.
  constructor({ relayURL, keyFile, log = console.error }) {
    this.relayURL = relayURL.replace(/\/$/, '');
    this.keyFile = keyFile;
    this.log = log;
  }

  getValidPushTypes() {
    return ['ios', 'android'];
  }

  // Parse Server's entry: body {data, ...}, the installations to reach.
  send(body, installations) {
    const devices = installations.map(installation => ({
      deviceType: installation.deviceType,
      deviceToken: installation.deviceToken,
    }));
    return this.sendToDevices(body && body.data, devices);
  }

  // Sends the notification data to [{deviceType, deviceToken}]; resolves to
  // one result per device {device, transmitted, response | error}, as Parse
  // Server's push status expects. Never rejects: failures are logged.
  async sendToDevices(data, devices) {
    const reachable = devices.filter(device => typeof device.deviceToken === 'string' && device.deviceToken);
    const failed = error => devices.map(device => ({ device, transmitted: false, error }));
    if (!reachable.length) return failed('no device token');
    let reply;
    try {
      const key = fs.readFileSync(this.keyFile, 'utf8').trim();
      const response = await fetch(`${this.relayURL}/push`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${key}`, 'Content-Type': 'application/json' },
        body: JSON.stringify({ tokens: reachable.map(device => device.deviceToken), payload: data || {} }),
        signal: AbortSignal.timeout(TIMEOUT_MS),
      });
      reply = await response.json().catch(() => ({}));
      if (!response.ok) throw new Error(`the relay answered ${response.status} ${reply.error || ''}`.trim());
    } catch (error) {
      this.log(`push: not delivered to ${devices.length} device(s): ${error.message}`);
      return failed(error.message);
    }
    const byToken = new Map((reply.results || []).map(result => [result.token, result]));
    return devices.map(device => {
      const result = byToken.get(device.deviceToken);
      return result ? { device, transmitted: true, response: result } : { device, transmitted: false, error: 'no device token' };
    });
  }
}

module.exports = { RelayPushAdapter };
