#!/usr/bin/env bash
# Installs what is missing, builds, starts a private MariaDB, FTP server and MQTT broker on loopback
# with a demo account and a version catalogue, starts unit-sim reporting for it and opens the app.
# Everything stops when the app closes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build"
run="$root/run/demo"

bash "$root/scripts/install-deps.sh"
# Only what the demo runs (the tests are built by scripts/test.sh).
bash "$root/scripts/build.sh" "$build" vantorel unit-sim sign-release history-fill identity-key

mkdir -p "$run"
sim_pid=""
cleanup() {
  [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null || true
  bash "$root/scripts/db.sh" stop "$run"
  bash "$root/scripts/ftp.sh" stop "$run"
  bash "$root/scripts/mqtt.sh" stop "$run"
}
trap cleanup EXIT
bash "$root/scripts/db.sh" start "$run" "${VANTOREL_DEMO_DB_PORT:-33306}"
bash "$root/scripts/ftp.sh" start "$run" "${VANTOREL_DEMO_FTP_PORT:-2121}"
bash "$root/scripts/mqtt.sh" start "$run" "${VANTOREL_DEMO_MQTT_PORT:-8884}"
set -a
. "$run/db.env"
. "$run/ftp.env"
. "$run/mqtt.env"
set +a

# What the update server publishes: two controller images and an installer, each with its
# signature. The signing key is made for this demo; its public half goes into the app's
# configuration below.
cp "$root/demo/firmware-303.hex" "$VANTOREL_FTP_DIR/firmware-303.hex"
cp "$root/demo/firmware-303.hex" "$VANTOREL_FTP_DIR/firmware-302.hex" # the demo's older image: the same bytes
cp "$root/demo/vantorel-setup-2.10.sh" "$VANTOREL_FTP_DIR/vantorel-setup-2.10.sh"
[ -f "$run/publisher.key" ] || "$build/tools/sign-release/sign-release" keygen "$run/publisher.key" >/dev/null
publisher_key=$("$build/tools/sign-release/sign-release" sign "$run/publisher.key" "$VANTOREL_FTP_DIR/vantorel-setup-2.10.sh" \
  --kind installer --version 210)
for version in 303 302; do
  "$build/tools/sign-release/sign-release" sign "$run/publisher.key" "$VANTOREL_FTP_DIR/firmware-$version.hex" \
    --kind image --version "$version" >/dev/null
done
chmod a+r "$VANTOREL_FTP_DIR"/*
bash "$root/scripts/db.sh" sql "$run" <<SQL
REPLACE INTO sx_version (ID, last_ver, ver_name, file_name, new_functions, Firm_ver4, Firm_File4, ESP_ver, ESP_FileName, ESP_details)
  VALUES (1, 210, '2.10', 'vantorel-setup-2.10.sh', 'History of the last day\nQuieter night mode', '303', 'firmware-303.hex',
          '1.0.5', 'esp32-105.bin', 'Faster reconnection to the home network');
REPLACE INTO sx_version (ID, Firm_ver4, Firm_File4) VALUES (2, '302', 'firmware-302.hex'), (3, '', '');
SQL

login=demo_owner
# The demo account keeps its password across runs; it is made once and registered as any account
# is: through the registrar's procedure, with the key of the password (the password itself never
# reaches the server).
if [ ! -s "$run/demo-password" ]; then
  (umask 077; head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 10 >"$run/demo-password")
  # A demo database from before keeps no account of this name with another password.
  bash "$root/scripts/db.sh" sql "$run" <<SQL
DELETE FROM re_customers WHERE R_login = '$login';
DELETE FROM re_parameters WHERE R_login = '$login';
DELETE FROM re_data WHERE R_login = '$login';
DROP USER IF EXISTS '$login'@'%';
SQL
fi
password=$(cat "$run/demo-password")
key=$("$build/tools/identity-key/identity-key" <"$run/demo-password")
if ! bash "$root/scripts/db.sh" sql "$run" -N -e "SELECT 1 FROM re_customers WHERE R_login = '$login'" | grep -q 1; then
  MYSQL_PWD="$VANTOREL_REGISTRAR_PASSWORD" mariadb --no-defaults -h "$VANTOREL_DB_HOST" -P "$VANTOREL_DB_PORT" \
    --ssl-ca="$VANTOREL_DB_CA" --ssl-verify-server-cert -u "$VANTOREL_REGISTRAR_USER" "$VANTOREL_DB_NAME" \
    -e "CALL register_account('$login', '$key', 'demo@example.invalid', 'VR-350', '123456')"
fi

umask 077
cat >"$run/vantorel.ini" <<INI
[database]
; Every login is a database identity of its own; this client holds only the registrar's account,
; which may register new accounts and nothing else.
accounts=own
host=$VANTOREL_DB_HOST
port=$VANTOREL_DB_PORT
name=$VANTOREL_DB_NAME
user=$VANTOREL_REGISTRAR_USER
password=$VANTOREL_REGISTRAR_PASSWORD
; encrypted, the server's certificate checked against the demo's own CA
tls=required
ca=$VANTOREL_DB_CA

[device]
host=127.0.0.1
port=18080

[wifi]
; The demo's stand-in for the host's Wi-Fi: write Vantorel_Config into this file to be "on" the
; unit's configuration network, anything else to be off it.
ssid_file=$run/ssid.txt

[ftp]
host=$VANTOREL_FTP_HOST
port=$VANTOREL_FTP_PORT
user=$VANTOREL_FTP_USER
password=$VANTOREL_FTP_PASSWORD
tls=required
ca=$VANTOREL_FTP_CA

[update]
publisher_key=$publisher_key
folder=$run/updates

; The bridge to home automation (vantorel --bridge): the demo's broker, its CA and the bridge's
; user; the passwords in files only their owner reads.
[mqtt]
host=$VANTOREL_MQTT_HOST
port=$VANTOREL_MQTT_PORT
tls=required
ca=$VANTOREL_MQTT_CA
user=$VANTOREL_MQTT_USER
password_file=$run/broker-password

[bridge]
password_file=$run/demo-password
INI
printf '%s\n' "$VANTOREL_MQTT_PASSWORD" >"$run/broker-password"
[ -f "$run/ssid.txt" ] || echo "Home" >"$run/ssid.txt"
# The unit reaches the database with the units' account, not the application's.
cat >"$run/unit.ini" <<INI
[database]
host=$VANTOREL_DB_HOST
port=$VANTOREL_DB_PORT
name=$VANTOREL_DB_NAME
user=$VANTOREL_UNIT_DB_USER
password=$VANTOREL_UNIT_DB_PASSWORD
tls=required
ca=$VANTOREL_DB_CA
INI

# The demo keeps its own user settings, with the demo login filled in.
export XDG_CONFIG_HOME="$run/config"
export XDG_DATA_HOME="$run/data-home"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
[ -f "$XDG_CONFIG_HOME/Vantorel.conf" ] || printf '[General]\nRLogin=%s\n' "$login" >"$XDG_CONFIG_HOME/Vantorel.conf"

# Thirty days of history for the demo account, so the "Historia" tab has something to show.
"$build/tools/history-fill/history-fill" --folder "$XDG_DATA_HOME/Vantorel/Vantorel/history" --login "$login"

# The unit reports for the demo account, and serves its device link on 127.0.0.1:18080 with an
# identifier of its own (a second unit, not yet registered).
"$build/tools/unit-sim/unit-sim" --config "$run/unit.ini" --login "$login" --interval 2000 \
  --device-port 18080 --eid 765432 --firmware-out "$run/firmware-received.bin" --wifi-update-delay 5000 \
  >"$run/unit-sim.log" 2>&1 </dev/null &
sim_pid=$!
echo "$sim_pid" >"$run/unit-sim.pid"

echo
echo "  Demo account   login: $login   password: $password"
echo "  unit-sim log:  $run/unit-sim.log   (stop it: kill \$(cat $run/unit-sim.pid))"
echo "  Wi-Fi stand-in: echo Vantorel_Config > $run/ssid.txt   (back: echo Home > $run/ssid.txt)"
echo

export VANTOREL_CONFIG="$run/vantorel.ini"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running the app on a virtual X server (xvfb-run)."
  xvfb-run -a "$build/src/vantorel"
else
  "$build/src/vantorel"
fi
