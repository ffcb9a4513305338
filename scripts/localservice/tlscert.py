"""Certificates for the service's TLS ports, made fresh at every start so that
no key material is ever shipped or written to disk for longer than it takes
to load it.

- write_self_signed: a certificate signed by nobody a client trusts.
- TestAuthority: a certificate authority that issues the certificates of the
  other ports. A test makes its Wine prefix trust the authority's
  certificate; the authority may be kept in a folder the test owns, so that
  every service one test process starts shares it.
"""

import datetime
import ipaddress
import os
import tempfile

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec, rsa
from cryptography.x509.oid import ExtendedKeyUsageOID, NameOID

LOCAL_NAMES = ("127.0.0.1", "localhost")


def _validity(builder):
    now = datetime.datetime.utcnow()
    return builder.not_valid_before(now - datetime.timedelta(days=1)).not_valid_after(
        now + datetime.timedelta(days=7)
    )


def _alt_names(names):
    entries = []
    for name in names:
        try:
            entries.append(x509.IPAddress(ipaddress.ip_address(name)))
        except ValueError:
            entries.append(x509.DNSName(name))
    return x509.SubjectAlternativeName(entries)


def _key_usage(authority):
    """An authority signs certificates; a server signs and receives keys."""
    return x509.KeyUsage(
        digital_signature=not authority,
        content_commitment=False,
        key_encipherment=not authority,
        data_encipherment=False,
        key_agreement=False,
        key_cert_sign=authority,
        crl_sign=authority,
        encipher_only=False,
        decipher_only=False,
    )


def _name(common_name):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, common_name)])


def _key_pem(key):
    return key.private_bytes(
        serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8, serialization.NoEncryption()
    )


def _write_pair(folder, stem, cert_pem, key_pem):
    cert_path = os.path.join(folder, stem + "-cert.pem")
    key_path = os.path.join(folder, stem + "-key.pem")
    with open(cert_path, "wb") as f:
        f.write(cert_pem)
    fd = os.open(key_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "wb") as f:
        f.write(key_pem)
    return cert_path, key_path


def write_self_signed(folder):
    """Writes cert.pem and key.pem into |folder|; returns their paths."""
    key = ec.generate_private_key(ec.SECP256R1())
    name = _name("127.0.0.1")
    cert = (
        _validity(x509.CertificateBuilder())
        .subject_name(name)
        .issuer_name(name)
        .public_key(key.public_key())
        .serial_number(x509.random_serial_number())
        .add_extension(_alt_names(LOCAL_NAMES), critical=False)
        .sign(key, hashes.SHA256())
    )
    return _write_pair(folder, "self", cert.public_bytes(serialization.Encoding.PEM), _key_pem(key))


class TestAuthority:
    """A certificate authority; a fresh one unless |folder| already holds one
    (see save)."""

    KEY_FILE = "authority-key.pem"
    CERT_FILE = "authority.der"

    def __init__(self, common_name, folder=None):
        self._name = _name(common_name)
        if folder and os.path.exists(os.path.join(folder, self.CERT_FILE)):
            with open(os.path.join(folder, self.KEY_FILE), "rb") as f:
                self._key = serialization.load_pem_private_key(f.read(), password=None)
            with open(os.path.join(folder, self.CERT_FILE), "rb") as f:
                self.certificate = x509.load_der_x509_certificate(f.read())
            return
        self._key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        self.certificate = (
            _validity(x509.CertificateBuilder())
            .subject_name(self._name)
            .issuer_name(self._name)
            .public_key(self._key.public_key())
            .serial_number(x509.random_serial_number())
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(_key_usage(authority=True), critical=True)
            .add_extension(x509.SubjectKeyIdentifier.from_public_key(self._key.public_key()), critical=False)
            .sign(self._key, hashes.SHA256())
        )

    def certificate_der(self):
        return self.certificate.public_bytes(serialization.Encoding.DER)

    def save(self, folder):
        """Keeps the authority in |folder|: its key (readable by the owner
        only) and its certificate (DER), each written whole at once."""
        fd = os.open(os.path.join(folder, self.KEY_FILE + ".tmp"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
        with os.fdopen(fd, "wb") as f:
            f.write(_key_pem(self._key))
        os.replace(os.path.join(folder, self.KEY_FILE + ".tmp"), os.path.join(folder, self.KEY_FILE))
        with open(os.path.join(folder, self.CERT_FILE + ".tmp"), "wb") as f:
            f.write(self.certificate_der())
        os.replace(os.path.join(folder, self.CERT_FILE + ".tmp"), os.path.join(folder, self.CERT_FILE))

    def issue(self, folder, stem, names):
        """Writes a server certificate for |names| (host names or IP
        addresses) and its key into |folder|; returns their paths."""
        key = rsa.generate_private_key(public_exponent=65537, key_size=2048)
        cert = (
            _validity(x509.CertificateBuilder())
            .subject_name(_name(names[0]))
            .issuer_name(self._name)
            .public_key(key.public_key())
            .serial_number(x509.random_serial_number())
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .add_extension(_key_usage(authority=False), critical=True)
            .add_extension(x509.ExtendedKeyUsage([ExtendedKeyUsageOID.SERVER_AUTH]), critical=False)
            .add_extension(_alt_names(names), critical=False)
            .add_extension(
                x509.AuthorityKeyIdentifier.from_issuer_public_key(self._key.public_key()), critical=False
            )
            .sign(self._key, hashes.SHA256())
        )
        return _write_pair(folder, stem, cert.public_bytes(serialization.Encoding.PEM), _key_pem(key))


def server_context(ssl, cert_path, key_path):
    """A server-side TLS context from the two files, which are removed once
    loaded."""
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    try:
        context.load_cert_chain(cert_path, key_path)
    finally:
        os.remove(key_path)
        os.remove(cert_path)
    return context


def make_folder():
    return tempfile.mkdtemp(prefix="zrservice-tls-")
