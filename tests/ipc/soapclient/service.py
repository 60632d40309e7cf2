"""A SOAP service made with spyne, for the SOAP client to call. Usage: service.py PORT"""

import base64
import hashlib
import sys
from datetime import datetime, timedelta, timezone
from wsgiref.simple_server import make_server

from spyne import Application, Fault, Integer, ServiceBase, Unicode, rpc
from spyne.protocol.soap import Soap11, Soap12
from spyne.server.wsgi import WsgiApplication

OASIS = "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-"
NS = {
    "env": "http://schemas.xmlsoap.org/soap/envelope/",
    "sec": OASIS + "wssecurity-secext-1.0.xsd",
    "util": OASIS + "wssecurity-utility-1.0.xsd",
}
PASSWORDS = {"ann <&>": "pässwörd"}


class Shop(ServiceBase):
    @rpc(Unicode, Integer, _returns=Unicode)
    def Repeat(ctx, text, times):
        if times < 0:
            raise Fault("Client.Range", "Too few", "urn:shop:actor", {"least": "0"})
        return text * times

    @rpc(_returns=Unicode)
    def WhoAmI(ctx):
        (security,) = ctx.in_document.xpath("env:Header/sec:Security[@env:mustUnderstand='1']", namespaces=NS)

        def text(path):
            return security.findtext(path, namespaces=NS)

        password = security.find("sec:UsernameToken/sec:Password", NS)
        assert password.get("Type") == OASIS + "username-token-profile-1.0#PasswordDigest"
        created = text("sec:UsernameToken/util:Created")
        expires = datetime.fromisoformat(text("util:Timestamp/util:Expires"))
        assert expires - datetime.fromisoformat(created) == timedelta(minutes=5)
        assert timedelta() < expires - datetime.now(timezone.utc) < timedelta(minutes=6)

        user = text("sec:UsernameToken/sec:Username")
        nonce = base64.b64decode(text("sec:UsernameToken/sec:Nonce"))
        digest = hashlib.sha1(nonce + created.encode() + PASSWORDS[user].encode()).digest()
        if base64.b64decode(password.text) != digest:
            raise Fault("Client.Security", "Wrong password")
        return user


def endpoint(protocol):
    return WsgiApplication(
        Application([Shop], "urn:shop", protocol.__name__, in_protocol=protocol(validator="lxml"), out_protocol=protocol())
    )


ENDPOINTS = {"/1.1": endpoint(Soap11), "/1.2": endpoint(Soap12)}


def dispatch(environ, start_response):
    return ENDPOINTS[environ["PATH_INFO"]](environ, start_response)


make_server("127.0.0.1", int(sys.argv[1]), dispatch).serve_forever()
