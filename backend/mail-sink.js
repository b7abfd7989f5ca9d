'use strict';
// Parse Server e-mail adapter that sends nothing: each mail becomes a file
// DIR/<time>-<random>.json {to, subject, text, date}, so that tests can read
// a password-reset link and the address it went to. The files hold reset
// links, so only the owner may read them.

const fs = require('fs');
const path = require('path');
const crypto = require('crypto');

function createMailSink(dir) {
  return {
    async sendMail({ to, subject, text }) {
      fs.mkdirSync(dir, { recursive: true, mode: 0o700 });
      const date = new Date();
      const name = `${date.toISOString().replace(/[-:.]/g, '')}-${crypto.randomBytes(4).toString('hex')}.json`;
      const mail = JSON.stringify({ to, subject, text, date: date.toISOString() }, null, 2) + '\n';
      fs.writeFileSync(path.join(dir, `.${name}`), mail, { mode: 0o600 });
      fs.renameSync(path.join(dir, `.${name}`), path.join(dir, name));
    },
  };
}

module.exports = { createMailSink };
