#!/usr/bin/env bash
# A throwaway PostgreSQL server for the tests, never for use.
#   pg-test-server.sh start STATE   make a cluster with initdb in a new temporary folder, start it
#                                   listening on a Unix socket in that folder and on 127.0.0.1 at
#                                   a free port with TLS and scram-sha-256 only, start two
#                                   pgbouncers in front of it (session and transaction pooling)
#                                   and write the folder's name to the file STATE. The folder
#                                   holds tcp-port, pooler-session-port, pooler-transaction-port
#                                   and ca.crt with ca.key, the certificate authority (made here)
#                                   that signed the server's certificate for "localhost" and
#                                   127.0.0.1; members of the role course_cert log in over TCP by
#                                   a client certificate it signed for their name.
#   pg-test-server.sh down STATE    stop the server, keeping the cluster
#   pg-test-server.sh up STATE      start it again
#   pg-test-server.sh stop STATE    stop the server and remove the cluster and STATE
# The superuser is "postgres", trusted on the socket, which only the server's account (and root)
# can reach; over TCP every role needs its password. The server and pgbouncer refuse to run as
# root, so under root they run as "nobody".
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

# A TCP port on 127.0.0.1 that nothing listens on now (another run may still take it first: the
# start is then tried again on another).
free_port() {
    local port
    for _ in $(seq 50); do
        port=$((20000 + RANDOM % 40000))
        if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
            echo "$port"
            return
        fi
    done
    echo "no free TCP port found" >&2
    exit 1
}

# A certificate authority of the run's own and the server's certificate signed by it.
make_certificates() {
    local dir=$1
    (
        cd "$dir"
        openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
            -subj "/CN=course tests CA" -keyout ca.key -out ca.crt
        openssl req -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes \
            -subj "/CN=localhost" -keyout server.key -out server.csr
        printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >server.ext
        openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 2 \
            -extfile server.ext -out server.crt
        chmod 600 server.key ca.key
    ) >"$dir/openssl.log" 2>&1 || {
        cat "$dir/openssl.log" >&2
        return 1
    }
}

# pgbouncer with its default settings but for the pooling mode, the ports and room for 400
# clients; every client logs in to the database of its name as "postgres".
start_pooler() {
    local dir=$1 mode=$2 port
    port=$(free_port)
    cat >"$dir/pooler-$mode.ini" <<CONF
[databases]
* = host=$dir port=$(cat "$dir/tcp-port") user=postgres
[pgbouncer]
listen_addr = 127.0.0.1
listen_port = $port
unix_socket_dir =
auth_type = any
pool_mode = $mode
max_client_conn = 400
logfile = $dir/pooler-$mode.log
pidfile = $dir/pooler-$mode.pid
CONF
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody: "$dir/pooler-$mode.ini"
    fi
    if ! as_server pgbouncer -d -q "$dir/pooler-$mode.ini"; then
        cat "$dir/pooler-$mode.log" >&2 || true
        return 1
    fi
    echo "$port" >"$dir/pooler-$mode-port"
}

stop_poolers() {
    local dir=$1 pid
    for mode in session transaction; do
        if [[ -f $dir/pooler-$mode.pid ]]; then
            pid=$(cat "$dir/pooler-$mode.pid")
            kill "$pid" 2>/dev/null || true
        fi
    done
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
    if ! make_certificates "$dir"; then
        rm -rf "$dir"
        exit 1
    fi
    if [[ $(id -u) -eq 0 ]]; then
        chown nobody: "$dir"/server.* "$dir"/ca.*
    fi
    # Over TCP only TLS: members of course_cert by a client certificate that the run's authority
    # signed for their name, everyone else with a password checked by scram-sha-256. The socket
    # stays trusted.
    cat >"$dir/data/pg_hba.conf" <<CONF
local all all trust
hostssl all +course_cert 127.0.0.1/32 cert
hostssl all all 127.0.0.1/32 scram-sha-256
CONF
    cat >>"$dir/data/postgresql.conf" <<CONF
unix_socket_directories = '$dir'
max_connections = 400
fsync = off
full_page_writes = off
ssl = on
ssl_cert_file = '$dir/server.crt'
ssl_key_file = '$dir/server.key'
ssl_ca_file = '$dir/ca.crt'
password_encryption = 'scram-sha-256'
include = 'listen.conf'
CONF
    # TCP needs a free port, and the server names its socket after the same number: a link
    # keeps the socket reachable as ".s.PGSQL.5432", libpq's default, for the socket addresses.
    started=0
    for _ in 1 2 3 4 5; do
        port=$(free_port)
        printf "listen_addresses = '127.0.0.1'\nport = %s\n" "$port" >"$dir/data/listen.conf"
        if server_ctl "$dir" start >/dev/null 2>&1; then
            started=1
            break
        fi
    done
    if [[ $started -ne 1 ]]; then
        cat "$dir/server.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    ln -s ".s.PGSQL.$port" "$dir/.s.PGSQL.5432"
    "$bin/psql" -X -q -h "$dir" -U postgres -d postgres -c "CREATE ROLE course_cert NOLOGIN" \
        >/dev/null
    echo "$port" >"$dir/tcp-port"
    if ! start_pooler "$dir" session || ! start_pooler "$dir" transaction; then
        stop_poolers "$dir"
        server_ctl "$dir" -m immediate stop >/dev/null 2>&1 || true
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
        stop_poolers "$dir"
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
