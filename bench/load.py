"""Usage: load.py ORDERS-SERVER [SECONDS]

Loads the example with wrk on loopback, and prints rates, latencies and memory. Run it on a quiet machine.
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
from pathlib import Path

MANY = 10_000
JSON = {"Content-Type": "application/json"}
SOAP = {"Content-Type": "text/xml", "SOAPAction": "Calc/Add"}
ADD = '{"a":2,"b":3}'
ENVELOPE = ('<Envelope xmlns="http://schemas.xmlsoap.org/soap/envelope/"><Body>'
            '<Calc_Add xmlns="http://tempuri.org/"><a>2</a><b>3</b></Calc_Add></Body></Envelope>')


class Server:
    def __init__(self, program, folder, seconds):
        self.folder, self.seconds = folder, seconds
        with socket.create_server(("127.0.0.1", 0)) as probe:
            self.address = probe.getsockname()
        self.url = "http://%s:%d/" % self.address
        (folder / "1m.bin").write_bytes(os.urandom(1 << 20))
        (folder / "users").write_text("ann:clerk:" + hashlib.md5(b"ann:Corvane:pw").hexdigest())
        self.process = subprocess.Popen([program, "--bind", self.url, "--web-root", folder, "--users", folder / "users"],
                                        stdout=subprocess.PIPE)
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

    def load(self, title, connections, path, headers={}, body=None):
        """Prints a line, and returns the number of requests made."""
        script = [f"wrk.headers[{json.dumps(name)}] = {json.dumps(value)}" for name, value in headers.items()]
        if body:
            script += ['wrk.method = "POST"', f"wrk.body = {json.dumps(body)}"]
        (self.folder / "request.lua").write_text("\n".join(script))
        report = subprocess.check_output(["wrk", f"-t{min(3, connections)}", f"-c{connections}", f"-d{self.seconds}s",
                                          "--latency", "-s", self.folder / "request.lua", self.url + path], text=True)
        if re.search("Non-2xx|Socket errors", report):
            sys.exit(report)
        rate, p99 = float(re.search(r"Requests/sec:\s+(\S+)", report)[1]), re.search(r"99%\s+(\S+)", report)[1]
        if title:
            print(f"{title:48} {rate:9,.0f} req/s   p99 {p99}", flush=True)
        return int(re.search(r"(\d+) requests in", report)[1])

    def memory(self, title):
        status = Path(f"/proc/{self.process.pid}/status").read_text()
        resident = int(re.search(r"VmRSS:\s+(\d+)", status)[1]) / 1024
        print(f"{title:48} {resident:9.1f} MiB resident", flush=True)


def measure_calls(server):
    server.load("JSON call, 1 connection", 1, "json/Calc/Add", JSON, ADD)
    server.load("JSON call, 64 connections", 64, "json/Calc/Add", JSON, ADD)
    server.load("SOAP call, 64 connections", 64, "soap/Calc", SOAP, ENVELOPE)
    server.load("1 MiB file, 64 connections", 64, "html/1m.bin")
    server.memory("after that")
    calls = 0
    while calls < 1_000_000:
        calls += server.load(None, 64, "json/Calc/Add", JSON, ADD)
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


def main(program, seconds="3"):
    limit = resource.getrlimit(resource.RLIMIT_NOFILE)[1]
    resource.setrlimit(resource.RLIMIT_NOFILE, (limit, limit))
    for measure in (measure_calls, measure_idle_connections, measure_sessions):
        with tempfile.TemporaryDirectory() as folder, contextlib.closing(Server(program, Path(folder), seconds)) as server:
            measure(server)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]) if len(sys.argv) in (2, 3) else __doc__)
