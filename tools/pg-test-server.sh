#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, never for use.
#   pg-test-server.sh start STATE   make a cluster with initdb in a new temporary folder, start it
#                                   listening only on a Unix socket in that folder (no TCP) and
#                                   write the folder's name to the file STATE
#   pg-test-server.sh down STATE    stop the server, keeping the cluster
#   pg-test-server.sh up STATE      start it again
#   pg-test-server.sh stop STATE    stop the server and remove the cluster and STATE
# The superuser is "postgres", trusted on the socket, which only the server's account (and root)
# can reach. The server refuses to run as root, so under root it runs as "nobody".
set -euo pipefail
bin=${COURSE_PG_BINDIR:-/usr/lib/postgresql/15/bin}
command=${1:?command}
state=${2:?state file}

as_server() {
    if [[ $(id -u) -eq 0 ]]; then
        runuser -u nobody -- "$@"
    else
        "$@"
    fi
}

server_ctl() {
    local dir=$1
    shift
    (cd "$dir" && as_server "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 "$@")
}

case $command in
start)
    # A server left behind by a run that was killed is stopped first.
    "$0" stop "$state"
    # Under /tmp, not TMPDIR: the server's account must reach the folder, and the socket's path
    # must stay short.
    dir=$(mktemp -d /tmp/course-pg.XXXXXX)
    chmod 700 "$dir"
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody: "$dir"
    fi
    if ! (cd "$dir" && as_server "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 \
        --locale=C --lc-messages=ru_RU.UTF-8) >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
max_connections = 400
fsync = off
full_page_writes = off
CONF
    if ! server_ctl "$dir" start >/dev/null; then
        cat "$dir/server.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    echo "$dir" >"$state"
    ;;
down)
    server_ctl "$(cat "$state")" -m fast stop >/dev/null
    ;;
up)
    server_ctl "$(cat "$state")" start >/dev/null
    ;;
stop)
    if [[ -f $state ]]; then
        dir=$(cat "$state")
        server_ctl "$dir" -m immediate stop >/dev/null 2>&1 || true
        rm -rf "$dir"
        rm -f "$state"
    fi
    ;;
*)
    echo "unknown command: $command" >&2
    exit 2
    ;;
esac
