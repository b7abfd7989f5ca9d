# Sourced by the benchmarks that talk to the backend: starts it in the build's run folder
# when it does not answer at $url, makes the work folder $work, and at exit removes the
# folder and stops a backend that it started. Needs $root, $build and $url.
started=""
# Benchmarks sign up and in beyond the configuration's rate limits.
export VARNELLE_RATE_LIMITS="${VARNELLE_RATE_LIMITS:-$root/tests/backend/rate-limits.json}"
if [ "$(curl -s --max-time 2 "${url}health" || true)" != '{"status":"ok"}' ]; then
  bash "$root/scripts/backend-start" "$build/run" >/dev/null
  started=1
fi
work="$(mktemp -d)"
cleanup() {
  rm -rf "$work"
  if [ -n "$started" ]; then bash "$root/scripts/backend-stop" "$build/run" >/dev/null || true; fi
}
trap cleanup EXIT
