#!/bin/sh
# Fills the current folder with an authority and one NAME.pem, certificate and key, for each case that the tests need.
# trusted.pem holds the authority and its revocation list.
set -e

cat > ca.cnf <<END
[ca]
default_ca = test
[test]
database = index.txt
serial = serial.txt
new_certs_dir = .
certificate = ca.crt
private_key = ca.key
default_md = default
default_days = 2
default_crl_days = 2
unique_subject = no
copy_extensions = copy
policy = names
[names]
commonName = supplied
END
: > index.txt
echo 01 > serial.txt

request() { openssl req -newkey ed25519 -nodes "$@"; }

# issue NAME HOST USAGE [options of openssl ca]
issue() {
    name=$1 host=$2 usage=$3
    shift 3
    request -subj "/CN=$host" -addext "subjectAltName=DNS:$host" -addext "extendedKeyUsage=$usage" \
        -keyout "$name.key" -out "$name.csr"
    openssl ca -config ca.cnf -batch -notext -in "$name.csr" -out "$name.crt" -startdate 20200101000000Z "$@"
    cat "$name.crt" "$name.key" > "$name.pem"
}

request -x509 -subj /CN=authority -keyout ca.key -out ca.crt
issue good localhost serverAuth
issue expired localhost serverAuth -enddate 20210101000000Z
issue wrong-name elsewhere.example serverAuth
issue wrong-usage localhost emailProtection
issue revoked localhost serverAuth
issue client ann clientAuth
request -x509 -subj /CN=localhost -keyout unknown-ca.key -out unknown-ca.crt
cat unknown-ca.crt unknown-ca.key > unknown-ca.pem

openssl ca -config ca.cnf -revoke revoked.crt
openssl ca -config ca.cnf -gencrl -out ca.crl
cat ca.crt ca.crl > trusted.pem

# The authority's OCSP answers about two certificates, for a server to staple, and one that another signed.
for name in good revoked; do
    openssl ocsp -issuer ca.crt -cert "$name.crt" -no_nonce -reqout "$name.req"
    openssl ocsp -index index.txt -rsigner ca.crt -rkey ca.key -CA ca.crt -reqin "$name.req" -respout "$name.ocsp" \
        -ndays 2
done
openssl ocsp -index index.txt -rsigner unknown-ca.crt -rkey unknown-ca.key -CA ca.crt -reqin good.req \
    -respout forged.ocsp -ndays 2
# One from an authority that does not know the certificate, and one that is a month old and names no next update.
: > empty-index.txt
openssl ocsp -index empty-index.txt -rsigner ca.crt -rkey ca.key -CA ca.crt -reqin good.req -respout unknown.ocsp \
    -ndays 2
/usr/bin/python3 - <<'END'
import datetime
from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.x509 import ocsp

def load(name):
    return x509.load_pem_x509_certificate(open(name, 'rb').read())

authority, good = load('ca.crt'), load('good.crt')
key = serialization.load_pem_private_key(open('ca.key', 'rb').read(), None)
answer = ocsp.OCSPResponseBuilder().add_response(
    cert=good, issuer=authority, algorithm=hashes.SHA1(), cert_status=ocsp.OCSPCertStatus.GOOD,
    this_update=datetime.datetime.utcnow() - datetime.timedelta(days=30), next_update=None,
    revocation_time=None, revocation_reason=None).responder_id(ocsp.OCSPResponderEncoding.HASH, authority)
with open('old.ocsp', 'wb') as file:
    file.write(answer.certificates([authority]).sign(key, None).public_bytes(serialization.Encoding.DER))
# As old, though it says that it holds for another month.
now = datetime.datetime.utcnow()
answer = ocsp.OCSPResponseBuilder().add_response(
    cert=good, issuer=authority, algorithm=hashes.SHA1(), cert_status=ocsp.OCSPCertStatus.GOOD,
    this_update=now - datetime.timedelta(days=30), next_update=now + datetime.timedelta(days=30),
    revocation_time=None, revocation_reason=None).responder_id(ocsp.OCSPResponderEncoding.HASH, authority)
with open('stale.ocsp', 'wb') as file:
    file.write(answer.certificates([authority]).sign(key, None).public_bytes(serialization.Encoding.DER))
END
