# Sourced by the benchmarks that talk to the servers, after bench/lib.sh: makes sure the
# servers of the benchmarks' run folder answer (bench_servers_up), makes the work folder
# $work, and at exit removes it and stops servers that it started.
bench_servers_up
work="$(mktemp -d)"
trap bench_cleanup EXIT
