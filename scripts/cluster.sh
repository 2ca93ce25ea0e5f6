#!/usr/bin/env bash
# A private three-node MariaDB Galera cluster on loopback, for the failover test and cluster-bench.
#   scripts/cluster.sh start RUNDIR [PORT]  a new cluster (node N takes client connections on
#                                           PORT+N-1, 23311 by default): node 1 bootstrapped, nodes 2
#                                           and 3 joined by state transfer, the accounts and tables of
#                                           scripts/db.sh applied once (they replicate), RUNDIR/db.env
#                                           in db.sh's form with VANTOREL_DB_HOSTS listing all three.
#                                           Returns when wsrep_cluster_size = 3 and every node is ready.
#   scripts/cluster.sh stop RUNDIR          stops the three nodes
#   scripts/cluster.sh kill NODE RUNDIR     kills node NODE (1-3) at once, as a crash would
#   scripts/cluster.sh revive NODE RUNDIR   starts it again; it catches up by incremental state
#                                           transfer (IST) and rejoins; returns when it is ready
#   scripts/cluster.sh status RUNDIR        each node's wsrep_ready and the cluster size it sees
# The nodes take TLS connections only (certificates of scripts/certs.sh) and replicate to each other
# over TLS too, their state transfers (rsync) through stunnel. A cluster's data is not kept between
# starts.
set -euo pipefail

cmd=${1:?start|stop|kill|revive|status}
case "$cmd" in
kill | revive) node_arg=${2:?node 1-3}; run_arg=${3:?run directory} ;;
*) node_arg=""; run_arg=${2:?run directory} ;;
esac
run=$(mkdir -p "$run_arg" && cd "$run_arg" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
if [ "$cmd" = start ]; then
  base=${3:-23311}
else
  base=$(sed -n 's/^VANTOREL_CLUSTER_PORT=//p' "$run/cluster.ports" 2>/dev/null || true)
  base=${base:-23311}
fi
# The rsync state transfer runs its daemon as the server's user; as root that would drop to nobody.
user=$(id -un)
[ "$user" = root ] && user=mysql
# The nodes' folders: in RUNDIR, or where that user can reach when RUNDIR's parents are closed to
# it (a new cluster chooses again, after stopping the one before).
nodes_root=$(sed -n 's/^VANTOREL_CLUSTER_NODES=//p' "$run/cluster.ports" 2>/dev/null || true)
nodes_root=${nodes_root:-$run}
choose_nodes_root() {
  nodes_root=$run
  if [ "$user" != "$(id -un)" ] && ! runuser -u "$user" -- test -x "$run"; then
    nodes_root=$(mktemp -d /var/tmp/vantorel-cluster.XXXXXX)
    chmod 755 "$nodes_root"
  fi
}

# Every port lies below Linux's ephemeral range (32768 and up): a state transfer binds its ports
# while other programs' connections come and go, and one of those could hold a port in that range.
client_port() { echo $((base + $1 - 1)); }
group_port() { echo $((base + 10 + $1 - 1)); }
ist_port() { echo $((base + 20 + $1 - 1)); }
sst_port() { echo $((base + 30 + $1 - 1)); }
node_dir() { echo "$nodes_root/node$1"; }
sql() { mariadb --no-defaults --socket="$(node_dir "$1")/mysqld.sock" -uroot -N -B -e "$2" 2>/dev/null; }
status_of() { sql "$1" "SHOW STATUS LIKE '$2'" | cut -f2; }

# The nodes' certificate: the private CA's, for 127.0.0.1, usable by both ends of a connection
# (the nodes are each other's clients).
node_certificate() {
  bash "$here/certs.sh" "$run"
  local tls="$run/tls"
  [ -f "$tls/node.pem" ] && return
  openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout "$tls/node.key" -out "$tls/node.csr" 2>/dev/null
  printf 'subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth,clientAuth\n' \
    >"$tls/node.ext"
  openssl x509 -req -in "$tls/node.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial -days 3650 \
    -extfile "$tls/node.ext" -out "$tls/node.pem" 2>/dev/null
}

write_config() {
  local n=$1 dir members="" i
  dir=$(node_dir "$n")
  for i in 1 2 3; do members+="${members:+,}127.0.0.1:$(group_port "$i")"; done
  mkdir -p "$dir"
  cp "$run/tls/ca.pem" "$run/tls/node.pem" "$run/tls/node.key" "$dir/"
  cat >"$dir/my.cnf" <<CNF
[mysqld]
datadir=$dir/data
socket=$dir/mysqld.sock
pid-file=$dir/mysqld.pid
log-error=$dir/mysqld.err
port=$(client_port "$n")
bind-address=127.0.0.1
user=$user
skip-name-resolve
default-time-zone=+03:00
character-set-server=utf8mb4
collation-server=utf8mb4_general_ci
innodb-buffer-pool-size=64M
innodb-log-file-size=16M
ssl-ca=$dir/ca.pem
ssl-cert=$dir/node.pem
ssl-key=$dir/node.key
require-secure-transport=ON
# Many homes' connections at once (cluster-bench), served by a pool of threads.
max_connections=4200
thread_handling=pool-of-threads
# What Galera needs of every node.
binlog_format=ROW
default_storage_engine=InnoDB
innodb_autoinc_lock_mode=2
wsrep_on=ON
wsrep_provider=/usr/lib/galera/libgalera_smm.so
wsrep_cluster_name=vantorel
wsrep_cluster_address=gcomm://$members
wsrep_node_name=node$n
wsrep_node_address=127.0.0.1:$(group_port "$n")
wsrep_provider_options="gmcast.listen_addr=tcp://127.0.0.1:$(group_port "$n");ist.recv_addr=127.0.0.1:$(ist_port "$n");socket.ssl=yes;socket.ssl_ca=$dir/ca.pem;socket.ssl_cert=$dir/node.pem;socket.ssl_key=$dir/node.key;evs.suspect_timeout=PT3S;evs.inactive_timeout=PT6S"
wsrep_sst_method=rsync
wsrep_sst_receive_address=127.0.0.1:$(sst_port "$n")
CNF
  chown -R "$user" "$dir"
}

launch() {
  local n=$1 dir
  dir=$(node_dir "$n")
  shift
  mariadbd --defaults-file="$dir/my.cnf" "$@" >/dev/null 2>&1 &
  echo $! >"$dir/launched.pid"
}

# Until the node answers, is ready and sees `size` members (up to 120 s: a state transfer).
wait_ready() {
  local n=$1 size=$2
  for _ in $(seq 1 600); do
    if [ "$(status_of "$n" wsrep_ready)" = ON ] && [ "$(status_of "$n" wsrep_cluster_size)" = "$size" ]; then
      return 0
    fi
    kill -0 "$(cat "$(node_dir "$n")/launched.pid")" 2>/dev/null || break
    sleep 0.2
  done
  echo "node $n did not become ready; see $(node_dir "$n")/mysqld.err, whose end is:" >&2
  tail -n 60 "$(node_dir "$n")/mysqld.err" >&2 2>/dev/null || true
  return 1
}

# A joiner whose state transfer broke off (its stunnel or rsync daemon may find its port not yet
# free) ends; it is started again, up to three times.
join() {
  local n=$1 size=$2
  for attempt in 1 2 3; do
    launch "$n"
    wait_ready "$n" "$size" 2>/dev/null && return 0
    kill -0 "$(cat "$(node_dir "$n")/launched.pid")" 2>/dev/null && break
    echo "node $n: state transfer failed (attempt $attempt), starting it again; the node said:" >&2
    grep -E "ERROR|rror|failed|WSREP_SST" "$(node_dir "$n")/mysqld.err" 2>/dev/null | tail -n 15 >&2 || true
    sleep 2
  done
  wait_ready "$n" "$size"
}

stop_node() {
  local pidf pid
  pidf="$(node_dir "$1")/mysqld.pid"
  [ -f "$pidf" ] || return 0
  pid=$(cat "$pidf")
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  rm -f "$pidf"
}

case "$cmd" in
start)
  for n in 3 2 1; do stop_node "$n"; done
  choose_nodes_root
  node_certificate
  printf 'VANTOREL_CLUSTER_PORT=%s\nVANTOREL_CLUSTER_NODES=%s\n' "$base" "$nodes_root" >"$run/cluster.ports"
  for n in 1 2 3; do
    rm -rf "$(node_dir "$n")"
    write_config "$n"
    mariadb-install-db --defaults-file="$(node_dir "$n")/my.cnf" --auth-root-authentication-method=socket \
      --skip-test-db >"$(node_dir "$n")/install.log" 2>&1
  done
  launch 1 --wsrep-new-cluster
  wait_ready 1 1
  join 2 2
  join 3 3
  hosts=""
  for n in 1 2 3; do hosts+="${hosts:+,}127.0.0.1:$(client_port "$n")"; done
  bash "$here/db.sh" provision "$run" "$(client_port 1)" "$(node_dir 1)/mysqld.sock" "$hosts"
  printf 'VANTOREL_CLUSTER_RUN=%s\nVANTOREL_CLUSTER_NODES=%s\n' "$run" "$nodes_root" >>"$run/db.env"
  echo "Galera cluster of 3 running on $hosts (data in $nodes_root/node1..3)"
  ;;
stop)
  for n in 3 2 1; do stop_node "$n"; done
  ;;
kill)
  pidf="$(node_dir "$node_arg")/mysqld.pid"
  [ -f "$pidf" ] && kill -9 "$(cat "$pidf")" 2>/dev/null || true
  rm -f "$pidf"
  ;;
revive)
  # As the packaged service does after a crash: the position the node's data reached, so that it
  # catches up with the writes it missed (IST) instead of copying everything (SST).
  dir=$(node_dir "$node_arg")
  mariadbd --defaults-file="$dir/my.cnf" --wsrep-recover --log-error="$dir/recover.log" >/dev/null 2>&1 || true
  position=$(sed -n 's/.*WSREP: Recovered position: *//p' "$dir/recover.log" | tail -1)
  launch "$node_arg" ${position:+--wsrep-start-position="$position"}
  wait_ready "$node_arg" 3
  ;;
status)
  for n in 1 2 3; do
    echo "node $n (127.0.0.1:$(client_port "$n")): ready=$(status_of "$n" wsrep_ready || true) size=$(status_of "$n" wsrep_cluster_size || true)"
  done
  ;;
*) echo "usage: $0 start RUNDIR [PORT] | stop RUNDIR | kill NODE RUNDIR | revive NODE RUNDIR | status RUNDIR" >&2; exit 2 ;;
esac
