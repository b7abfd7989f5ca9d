# Shared by scripts/content-server-start and scripts/content-server-stop (sourced, not run).

source "$(dirname "${BASH_SOURCE[0]}")/node-service-lib.sh"
CONTENT_SERVER_JS="$REPO_ROOT/backend/content-server.js"

# stop_content_server RUN_DIR: stops the content server of RUN_DIR, if it runs; idempotent.
stop_content_server() { stop_node_service "$1" content-server "$CONTENT_SERVER_JS"; }
