#!/usr/bin/env bash
# Private MQTT broker (mosquitto) for the demo, the tests and the benchmark: loopback only, TLS
# only, with the certificate of scripts/certs.sh, and users with passwords: the bridge's and a
# home-automation system's (who may read everything and send the unit's commands). It keeps
# nothing across a restart, as a broker without persistence: what was retained must be said again.
#   scripts/mqtt.sh start RUNDIR [PORT]   starts it, writes RUNDIR/mqtt.env (VANTOREL_MQTT_*)
#   scripts/mqtt.sh restart RUNDIR        stops it and starts it again on the same port
#   scripts/mqtt.sh stop RUNDIR
set -euo pipefail

cmd=${1:?start|restart|stop}
run=$(mkdir -p "${2:?run directory}" && cd "$2" && pwd)
mqtt="$run/mqtt"
pidf="$mqtt/mosquitto.pid"
here=$(cd "$(dirname "$0")" && pwd)

running() { [ -f "$pidf" ] && kill -0 "$(cat "$pidf")" 2>/dev/null; }

stop() {
  if running; then
    pid=$(cat "$pidf")
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$pidf"
}

start() {
  port=$1
  mkdir -p "$mqtt"
  chmod 700 "$mqtt"
  bash "$here/certs.sh" "$run"
  if [ ! -f "$mqtt/mqtt.env" ]; then
    bridge_pass=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 16)
    home_pass=$(head -c 18 /dev/urandom | base64 | tr -d '/+=' | head -c 16)
    rm -f "$mqtt/passwd"
    touch "$mqtt/passwd" && chmod 600 "$mqtt/passwd"
    mosquitto_passwd -b "$mqtt/passwd" vantorel-bridge "$bridge_pass"
    mosquitto_passwd -b "$mqtt/passwd" homeassistant "$home_pass"
    cat >"$mqtt/mqtt.env" <<ENV
VANTOREL_MQTT_HOST=127.0.0.1
VANTOREL_MQTT_PORT=$port
VANTOREL_MQTT_CA=$run/tls/ca.pem
VANTOREL_MQTT_USER=vantorel-bridge
VANTOREL_MQTT_PASSWORD=$bridge_pass
VANTOREL_MQTT_HOME_USER=homeassistant
VANTOREL_MQTT_HOME_PASSWORD=$home_pass
VANTOREL_MQTT_RUN=$run
ENV
  fi
  # The bridge publishes under its prefixes only; the home-automation system reads all and sends.
  cat >"$mqtt/acl" <<ACL
user vantorel-bridge
topic readwrite vantorel/#
topic readwrite homeassistant/#
topic readwrite bench/#
topic readwrite test/#

user homeassistant
topic readwrite #
ACL
  cat >"$mqtt/mosquitto.conf" <<CONF
per_listener_settings false
allow_anonymous false
password_file $mqtt/passwd
acl_file $mqtt/acl
persistence false
pid_file $pidf
log_dest file $mqtt/mosquitto.log
log_type error
log_type warning
log_type notice
user $(id -un)
listener $port 127.0.0.1
cafile $run/tls/ca.pem
certfile $run/tls/server.pem
keyfile $run/tls/server.key
tls_version tlsv1.2
CONF
  # (Its start-up words, such as the warning about root, go to its log with the rest.)
  mosquitto -c "$mqtt/mosquitto.conf" -d 2>>"$mqtt/mosquitto.log"
  for _ in $(seq 100); do
    if running && (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      cp "$mqtt/mqtt.env" "$run/mqtt.env"
      echo "MQTT broker running on 127.0.0.1:$port (TLS, users in $mqtt/passwd)"
      return 0
    fi
    sleep 0.1
  done
  echo "the MQTT broker did not start; its log:" >&2
  cat "$mqtt/mosquitto.log" >&2 || true
  exit 1
}

case "$cmd" in
start)
  if running; then
    echo "MQTT broker already running in $run"
    exit 0
  fi
  start "${3:-8883}"
  ;;
restart)
  port=$(sed -n 's/^VANTOREL_MQTT_PORT=//p' "$mqtt/mqtt.env")
  stop
  start "$port"
  ;;
stop)
  stop
  ;;
*)
  echo "usage: $0 start|restart|stop RUNDIR [PORT]" >&2
  exit 2
  ;;
esac
