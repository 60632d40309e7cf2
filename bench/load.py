"""Usage: load.py ORDERS-SERVER [SECONDS]

Loads the example with wrk on loopback, and prints rates, latencies and memory. Run it on a quiet machine.
The TLS case puts the example, and then nginx in front of it, on the same SERVER_CORES cores (default 4), and wrk on
the others.
"""
import contextlib
import hashlib
import http.client
import json
import os
import re
import resource
import socket
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

MANY = 10_000
SERVER_CORES = int(os.environ.get("SERVER_CORES", "4"))
JSON = {"Content-Type": "application/json"}
SOAP = {"Content-Type": "text/xml", "SOAPAction": "Calc/Add"}
ADD = '{"a":2,"b":3}'
ENVELOPE = ('<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/"><Body>'
            '<Calc_Add xmlns="http://tempuri.org/"><a>2</a><b>3</b></Calc_Add></Body></Envelope>')


def free_address():
    with socket.create_server(("127.0.0.1", 0)) as probe:
        return probe.getsockname()


def pinned(command, to_servers):
    """Keeps the servers and the client on cores of their own, when there are enough."""
    cores = os.cpu_count() or 1
    if cores <= SERVER_CORES:
        return command
    return ["taskset", "-c", f"0-{SERVER_CORES - 1}" if to_servers else f"{SERVER_CORES}-{cores - 1}", *command]


class Server:
    def __init__(self, program, folder, seconds, scheme="http", pin=False):
        self.folder, self.seconds, self.pin = folder, seconds, pin
        self.address = free_address()
        self.url = "%s://%s:%d/" % (scheme, *self.address)
        (folder / "1m.bin").write_bytes(os.urandom(1 << 20))
        (folder / "users").write_text("ann:clerk:" + hashlib.md5(b"ann:Corvane:pw").hexdigest())
        command = [program, "--bind", self.url, "--web-root", folder, "--users", folder / "users"]
        environment = os.environ | {"CORVANE_CONFIG_DIR": str(folder / "settings")}
        if scheme == "https":
            bind_certificate(folder / "settings", self.address[1])
        self.process = subprocess.Popen(pinned(command, True) if pin else command, stdout=subprocess.PIPE,
                                        env=environment)
        if not self.process.stdout.readline():
            sys.exit("The server did not start.")

    def close(self):
        self.process.terminate()
        self.process.wait()

    def call(self, connection, path, arguments, headers={}):
        connection.request("POST", "/json/" + path, json.dumps(arguments), JSON | headers)
        reply = connection.getresponse()
        assert reply.status == 200, reply.read()
        return json.load(reply)

    def load(self, title, connections, path, headers={}, body=None, url=None):
        """Prints a line, and returns the number of requests made, their rate and their p99 in milliseconds."""
        script = [f"wrk.headers[{json.dumps(name)}] = {json.dumps(value)}" for name, value in headers.items()]
        if body:
            script += ['wrk.method = "POST"', f"wrk.body = {json.dumps(body)}"]
        (self.folder / "request.lua").write_text("\n".join(script))
        threads = min(max(1, (os.cpu_count() or 1) - SERVER_CORES), 8) if self.pin else 3
        command = ["wrk", f"-t{min(threads, connections)}", f"-c{connections}", f"-d{self.seconds}s", "--latency", "-s",
                   self.folder / "request.lua", (url or self.url) + path]
        report = subprocess.check_output(pinned(command, False) if self.pin else command, text=True)
        if re.search("Non-2xx|Socket errors", report):
            sys.exit(report)
        rate, p99 = float(re.search(r"Requests/sec:\s+(\S+)", report)[1]), re.search(r"^\s*99%\s+(\S+)", report, re.M)[1]
        if title:
            print(f"{title:48} {rate:9,.0f} req/s   p99 {p99}", flush=True)
        return int(re.search(r"(\d+) requests in", report)[1]), rate, milliseconds(p99)

    def memory(self, title):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        resident = int(re.search(r"VmRSS:\s+(\d+)", status)[1]) / 1024
        print(f"{title:48} {resident:9.1f} MiB resident", flush=True)


def milliseconds(duration):
    """Reads wrk's "850.00us", "1.52ms" or "2.01s"."""
    number, unit = re.fullmatch(r"([\d.]+)(us|ms|s)", duration).groups()
    return float(number) * {"us": 0.001, "ms": 1, "s": 1000}[unit]


def measure_calls(server):
    server.load("JSON call, 1 connection", 1, "json/Calc/Add", JSON, ADD)
    server.load("JSON call, 64 connections", 64, "json/Calc/Add", JSON, ADD)
    server.load("SOAP call, 64 connections", 64, "soap/Calc", SOAP, ENVELOPE)
    server.load("1 MiB file, 64 connections", 64, "html/1m.bin")
    server.memory("after that")
    calls = 0
    while calls < 1_000_000:
        calls += server.load(None, 64, "json/Calc/Add", JSON, ADD)[0]
    server.memory(f"after {calls:,} more calls")


def measure_idle_connections(server):
    connections = [http.client.HTTPConnection(*server.address) for _ in range(MANY)]
    for connection in connections:
        server.call(connection, "Calc/Add", {})
    server.memory(f"with {MANY:,} idle connections")
    for connection in connections:
        connection.close()


def measure_sessions(server):
    def log_on(count):
        with contextlib.closing(http.client.HTTPConnection(*server.address)) as connection:
            for _ in range(count):
                session = server.call(connection, "SessionManager/Authenticate", {"userName": "ann", "passWord": "pw"})
        return JSON | {"X-Session-Id": session}

    server.load("authenticated call, 1 session", 64, "json/AppServer/GetModuleName", log_on(1))
    server.load(f"authenticated call, {MANY:,} sessions", 64, "json/AppServer/GetModuleName", log_on(MANY - 1))
    server.memory(f"with {MANY:,} sessions")


def measure_large_bodies(server):
    """Rounds of three 10 MiB bodies at once, as uploads come; the resident size should go back once they end."""
    body = json.dumps({"a": 2, "b": 3, "pad": "x" * (10 << 20)})

    def post():
        with contextlib.closing(http.client.HTTPConnection(*server.address)) as connection:
            connection.request("POST", "/json/Calc/Add", body, JSON)
            connection.getresponse().read()

    server.memory("before large bodies")
    for _ in range(12):
        senders = [threading.Thread(target=post) for _ in range(3)]
        for sender in senders:
            sender.start()
        for sender in senders:
            sender.join()
    server.memory("after 12 rounds of three 10 MiB bodies")


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1, in PEM files; returns their paths and its SHA-1 thumbprint."""
    folder.mkdir(parents=True, exist_ok=True)
    certificate, key = folder / "bench.pem", folder / "bench.key"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                    "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", key, "-out", certificate], check=True, capture_output=True)
    fingerprint = subprocess.run(["openssl", "x509", "-in", certificate, "-noout", "-fingerprint", "-sha1"],
                                 check=True, capture_output=True, text=True).stdout
    return certificate, key, fingerprint.split("=")[1].strip().replace(":", "").lower()


def bind_certificate(settings, port):
    """Binds a new certificate to the port, in the settings folder of the server to be started."""
    _, _, thumbprint = make_certificate(settings / "certificates" / "my")
    (settings / "http").mkdir(parents=True, exist_ok=True)
    (settings / "http" / "bindings").write_text(f"0.0.0.0\t{port}\t{thumbprint}\tmy\t\n")


NGINX_PROXY = """
daemon off;
worker_processes {workers};
pid {folder}/nginx.pid;
error_log stderr error;
events {{ worker_connections 1024; }}
http {{
  access_log off;
  client_body_temp_path {folder}/body;
  proxy_temp_path {folder}/proxy;
  fastcgi_temp_path {folder}/fastcgi;
  uwsgi_temp_path {folder}/uwsgi;
  scgi_temp_path {folder}/scgi;
  upstream ours {{ server {upstream}; keepalive 64; }}
  server {{
    listen {listen} ssl reuseport;
    ssl_certificate {certificate};
    ssl_certificate_key {key};
    ssl_protocols TLSv1.2 TLSv1.3;
    keepalive_requests 1000000000;
    location / {{
      proxy_pass http://ours;
      proxy_http_version 1.1;
      proxy_set_header Connection "";
    }}
  }}
}}
"""


@contextlib.contextmanager
def nginx_in_front_of(server):
    """nginx terminating TLS for the server, on the server's cores; yields its origin."""
    folder = server.folder / "nginx"
    certificate, key, _ = make_certificate(folder)
    address = free_address()
    (folder / "nginx.conf").write_text(("user root;" if os.geteuid() == 0 else "") + NGINX_PROXY.format(
        workers=SERVER_CORES, folder=folder, upstream="%s:%d" % server.address, listen="%s:%d" % address,
        certificate=certificate, key=key))
    process = subprocess.Popen(pinned(["/usr/sbin/nginx", "-p", folder, "-c", folder / "nginx.conf", "-e", "stderr"],
                                      True))
    try:
        for _ in range(200):
            with contextlib.suppress(OSError), socket.create_connection(address):
                break
            if process.poll() is not None:
                sys.exit("nginx did not start.")
            time.sleep(0.025)
        yield "https://%s:%d/" % address
    finally:
        process.terminate()
        process.wait()


def measure_tls(program, seconds):
    title = "JSON call over TLS, 64 connections"
    with tempfile.TemporaryDirectory() as folder, \
            contextlib.closing(Server(program, Path(folder), seconds, "https", pin=True)) as server:
        _, ours, our_p99 = server.load(title, 64, "json/Calc/Add", JSON, ADD)
    with tempfile.TemporaryDirectory() as folder, \
            contextlib.closing(Server(program, Path(folder), seconds, pin=True)) as server, \
            nginx_in_front_of(server) as origin:
        _, theirs, their_p99 = server.load(f"{title}, nginx in front", 64, "json/Calc/Add", JSON, ADD, url=origin)
    print(f"{'JSON call over TLS, ours against nginx in front':48} {ours / theirs:9.2f} "
          f"(both on {SERVER_CORES} cores), p99 {our_p99 / their_p99:.2f} times theirs", flush=True)


def main(program, seconds="3"):
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    for measure in (measure_calls, measure_idle_connections, measure_sessions, measure_large_bodies):
        with tempfile.TemporaryDirectory() as folder, contextlib.closing(Server(program, Path(folder), seconds)) as server:
            measure(server)
    measure_tls(program, seconds)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]) if len(sys.argv) in (2, 3) else __doc__)
