'use strict';
// Parse Server auth adapter for authData.facebook {id, access_token,
// expiration_date}, checked against the social-network sandbox
// (social-sandbox.js): the token must be valid, issued for our application
// and for that id, and not expired. The stored expiration_date is the
// token's expiry as the sandbox reports it, whatever the client sent.

const TIMEOUT_MS = 5000;

function createFacebookSandboxAuth({ graphURL, appId }) {
  const base = graphURL.replace(/\/$/, '');
  const refused = message => new Parse.Error(Parse.Error.OBJECT_NOT_FOUND, message);

  return {
    validateOptions() {},
    validateAppId() {},
    async validateAuthData(authData) {
      const { id, access_token: token } = authData || {};
      if (typeof id !== 'string' || !id || typeof token !== 'string' || !token) {
        throw refused('Facebook auth is invalid for this user.');
      }
      let data;
      try {
        const query = new URLSearchParams({ input_token: token, access_token: token });
        const response = await fetch(`${base}/debug_token?${query}`, { signal: AbortSignal.timeout(TIMEOUT_MS) });
        data = (await response.json()).data;
      } catch (error) {
        throw new Parse.Error(Parse.Error.OTHER_CAUSE, 'The social network could not be reached.');
      }
      const valid =
        data && data.is_valid === true && data.user_id === id && data.app_id === appId && data.expires_at * 1000 > Date.now();
      if (!valid) throw refused('Facebook auth is invalid for this user.');
      return { save: { id, access_token: token, expiration_date: new Date(data.expires_at * 1000).toISOString() } };
    },
  };
}

module.exports = { createFacebookSandboxAuth };
