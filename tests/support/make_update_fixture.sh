#!/usr/bin/env bash
# Test keys made fresh in DIR: a certificate authority and a certificate for 127.0.0.1,
# localhost and ADDRESS when given, signed by it (ca.pem, server.pem, server.key), and a
# minisign key pair without a password (minisign.pub, minisign.key).
#
#   make_update_fixture.sh DIR [ADDRESS]
set -euo pipefail
dir=$1
extra=${2:+,IP:$2}
mkdir -p "$dir"
cd "$dir"
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Talvo test CA" \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign" \
  -keyout ca.key -out ca.pem 2>/dev/null
openssl req -newkey rsa:2048 -nodes -subj "/CN=127.0.0.1" -keyout server.key -out server.csr 2>/dev/null
printf 'subjectAltName=IP:127.0.0.1,DNS:localhost%s\nbasicConstraints=CA:FALSE\n' "$extra" > server.ext
openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 \
  -extfile server.ext -out server.pem 2>/dev/null
minisign -G -W -f -p minisign.pub -s minisign.key >/dev/null
