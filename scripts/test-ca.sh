#!/usr/bin/env bash
# A throw-away certificate authority for HTTPS tests on loopback.
#
#   scripts/test-ca.sh make DIR     # DIR/ca.crt, DIR/ca.key, DIR/localhost.crt, DIR/localhost.key
#   scripts/test-ca.sh install DIR  # trust DIR/ca.crt in the host store (Wine's WinHTTP reads it)
#   scripts/test-ca.sh remove DIR   # take it out of the host store again
#
# Each DIR's CA has a store name of its own, so that two test runs (two
# clones on one machine) can trust their CAs at the same time.
#
# The server certificate names DNS:localhost (Wine matches host names against
# DNS names, so tests use https://localhost:PORT/) and DNS:parts.test, the
# name that only the test server's loopback proxy resolves.
set -euo pipefail

# store_name DIR: the CA's file name in the host store.
store_name() { printf 'tessel-test-ca-%s.crt' "$(cd "$1" && pwd | md5sum | cut -c1-12)"; }
store_dir=/usr/local/share/ca-certificates
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

case "${1:-}" in
  make)
    dir=${2:?directory}
    mkdir -p "$dir"
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Tessel Test CA $$" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      -keyout "$dir/ca.key" -out "$dir/ca.crt" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" \
      -keyout "$dir/localhost.key" -out "$dir/localhost.csr" 2>/dev/null
    printf 'subjectAltName=DNS:localhost,DNS:parts.test\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' >"$dir/ext.cnf"
    openssl x509 -req -in "$dir/localhost.csr" -CA "$dir/ca.crt" -CAkey "$dir/ca.key" -CAcreateserial \
      -days 2 -extfile "$dir/ext.cnf" -out "$dir/localhost.crt" 2>/dev/null
    rm -f "$dir/localhost.csr" "$dir/ext.cnf"
    echo "test-ca: made $dir/ca.crt and $dir/localhost.crt"
    ;;
  install)
    dir=${2:?directory}
    store_name=$(store_name "$dir")
    $sudo cp "$dir/ca.crt" "$store_dir/$store_name"
    $sudo update-ca-certificates >/dev/null 2>&1
    echo "test-ca: installed into $store_dir/$store_name"
    ;;
  remove)
    dir=${2:?directory}
    [ -d "$dir" ] || exit 0
    store_name=$(store_name "$dir")
    if [ -f "$store_dir/$store_name" ]; then
      $sudo rm -f "$store_dir/$store_name"
      # Its link goes by hand: a --fresh rebuild of every link takes half a minute.
      $sudo rm -f "/etc/ssl/certs/${store_name%.crt}.pem"
      $sudo find /etc/ssl/certs -maxdepth 1 -lname "${store_name%.crt}.pem" -delete
      $sudo update-ca-certificates >/dev/null 2>&1
      echo "test-ca: removed from the host store"
    fi
    ;;
  *)
    echo "usage: test-ca.sh make DIR | install DIR | remove DIR" >&2
    exit 2
    ;;
esac
