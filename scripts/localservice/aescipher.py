"""The web API's text cipher: AES-128-CBC with PKCS#7 padding, one fixed key
and IV, cipher texts carried as one-line standard base64.

Equal plain texts give equal cipher texts (the IV never changes); the
browser's mirror lookups depend on that.
"""

import base64
import binascii

from cryptography.hazmat.primitives import padding
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes


class TextCipher:
    def __init__(self, key, iv):
        key_bytes = key.encode("ascii")
        iv_bytes = iv.encode("ascii")
        if len(key_bytes) != 16 or len(iv_bytes) != 16:
            raise ValueError("key and IV must be 16 ASCII characters each")
        self._key = key_bytes
        self._iv = iv_bytes

    def _cipher(self):
        return Cipher(algorithms.AES(self._key), modes.CBC(self._iv))

    def encrypt(self, plain):
        """UTF-8 text -> base64 cipher text (str)."""
        data = plain.encode("utf-8") if isinstance(plain, str) else bytes(plain)
        padder = padding.PKCS7(128).padder()
        padded = padder.update(data) + padder.finalize()
        encryptor = self._cipher().encryptor()
        sealed = encryptor.update(padded) + encryptor.finalize()
        return base64.b64encode(sealed).decode("ascii")

    def decrypt(self, text):
        """base64 cipher text -> UTF-8 text; None when it does not open."""
        try:
            sealed = base64.b64decode(text.encode("ascii"), validate=True)
        except (binascii.Error, UnicodeEncodeError, ValueError):
            return None
        if not sealed or len(sealed) % 16:
            return None
        decryptor = self._cipher().decryptor()
        padded = decryptor.update(sealed) + decryptor.finalize()
        unpadder = padding.PKCS7(128).unpadder()
        try:
            data = unpadder.update(padded) + unpadder.finalize()
            return data.decode("utf-8")
        except ValueError:
            return None
