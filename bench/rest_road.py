"""The reference side of the sign-in and sign-up benchmarks: the road's backend requests
made by one small client in one process, each server on kept connections, as the app
makes them (no process start per request, no parse of a reply by another program).

    python3 bench/rest_road.py sign-in COUNT    one JSON line per sign-in: {"login_ms", "bind_ms"}
    python3 bench/rest_road.py sign-up COUNT    one JSON line per sign-up: {"client_ms"}

The server and the keys come from the environment (VARNELLE_URL, VARNELLE_APP_ID,
VARNELLE_REST_KEY, VARNELLE_DEVICE_TOKEN, VARNELLE_AVATAR: the benchmark scripts set them
from the configuration). A request that fails ends the run with its reason.
"""
import http.client
import json
import os
import random
import string
import sys
import threading
import time
from urllib.parse import urlsplit

URL = urlsplit(os.environ["VARNELLE_URL"])
BASE = URL.path.rstrip("/") + "/"
HEADERS = {"X-Parse-Application-Id": os.environ["VARNELLE_APP_ID"], "X-Parse-REST-API-Key": os.environ["VARNELLE_REST_KEY"]}


class Connection:
    def __init__(self):
        self.http = http.client.HTTPConnection(URL.hostname, URL.port or 80, timeout=30)

    def call(self, method, route, body=None, token=None, content_type="application/json"):
        headers = dict(HEADERS)
        if token:
            headers["X-Parse-Session-Token"] = token
        if body is not None:
            headers["Content-Type"] = content_type
            if not isinstance(body, bytes):
                body = json.dumps(body).encode()
        self.http.request(method, BASE + route, body=body, headers=headers)
        reply = self.http.getresponse()
        text = reply.read()
        if reply.status >= 300:
            sys.exit(f"{method} {route} answered {reply.status}: {text[:200]!r}")
        return json.loads(text)


def name(prefix):
    return prefix + "".join(random.choices(string.ascii_lowercase + string.digits, k=10))


def ms(t0, t1):
    return (t1 - t0) * 1000


def sign_in(count):
    c = Connection()
    user, password = name("benchref"), "bench-pass"
    made = c.call("POST", "users", {"username": user, "password": password})
    first, user_id = made["sessionToken"], made["objectId"]
    device = os.urandom(32).hex()
    for _ in range(count):
        # As in the app's run: each login a first one on this device.
        c.call("PUT", f"users/{user_id}", {"userDevice": None, "deviceToken": None}, first)
        t0 = time.perf_counter()
        token = c.call("POST", "login", {"username": user, "password": password})["sessionToken"]
        t1 = time.perf_counter()
        c.call("PUT", f"users/{user_id}", {"userDevice": "android", "deviceToken": device}, token)
        t2 = time.perf_counter()
        print(json.dumps({"login_ms": ms(t0, t1), "bind_ms": ms(t1, t2)}), flush=True)
    c.call("DELETE", f"users/{user_id}", token=first)


def sign_up(count):
    device = os.environ["VARNELLE_DEVICE_TOKEN"]
    avatar = open(os.environ["VARNELLE_AVATAR"], "rb").read()
    c, second = Connection(), Connection()
    for _ in range(count):
        user = name("benchref")
        t0 = time.perf_counter()
        made = c.call("POST", "users", {"username": user, "name": "Bench User", "password": "bench-pass", "photoTag": 1,
                                        "email": f"{user}@example.com", "settings": {"notifications": True},
                                        "userDevice": "android", "deviceToken": device})
        session, user_id = made["sessionToken"], made["objectId"]
        picture = c.call("POST", "files/userPicture.png", avatar, content_type="image/png")
        # The picture's write and the device binding go side by side, as the app sends them.
        failed = []

        def bind():
            try:
                second.call("PUT", f"users/{user_id}", {"userDevice": "android", "deviceToken": device}, session)
            except BaseException as e:  # noqa: BLE001 - reported below
                failed.append(e)

        t = threading.Thread(target=bind)
        t.start()
        c.call("PUT", f"users/{user_id}", {"photoTag": 1, "image": {"__type": "Object", "userType": "Parse",
                                                                    "name": picture["name"], "url": picture["url"]}},
               session)
        t.join()
        if failed:
            sys.exit(f"the device binding failed: {failed[0]}")
        print(json.dumps({"client_ms": ms(t0, time.perf_counter())}), flush=True)


if __name__ == "__main__":
    {"sign-in": sign_in, "sign-up": sign_up}[sys.argv[1]](int(sys.argv[2]))
