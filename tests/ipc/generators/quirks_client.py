"""Holds the WSDL of the module of Quirks.h against XML Schema with xmllint, and calls it with zeep."""
import os
import subprocess
import sys
import tempfile
import urllib.request

import zeep
from lxml import etree

XS = "{http://www.w3.org/2001/XMLSchema}"
NOTES = "urn:corvane:notes"

url = sys.argv[1] + "soap/Quirks?wsdl"
definitions = etree.parse(urllib.request.urlopen(url)).getroot()
target = definitions.get("targetNamespace")
schemas = definitions.findall(f"{{*}}types/{XS}schema")
assert [schema.get("targetNamespace") for schema in schemas] == [target, NOTES], schemas
assert definitions.nsmap["note"] == NOTES, definitions.nsmap
result = definitions.find(f".//{XS}element[@name='Quirks_NoteResponse']//{XS}element")
assert result.get("type") == "note:INote", etree.tostring(result)


def headers(operation, direction):
    found = definitions.findall(f"{{*}}binding[@name='QuirksSoap']/{{*}}operation[@name='{operation}']/{{*}}{direction}/{{*}}header")
    return [header.get("part") for header in found]


assert headers("Checked", "input") == ["TTrace"] and headers("Checked", "output") == ["TFaultDetail"]
assert headers("Traced", "input") == ["TTrace"] and headers("Traced", "output") == ["TTrace"]

replies = []


class Keeper(zeep.Plugin):
    def ingress(self, envelope, http_headers, operation):
        replies.append(etree.tostring(envelope.find("{*}Body")[0]))
        return envelope, http_headers


client = zeep.Client(url, plugins=[Keeper()])
quirks = client.service
assert quirks.Within(**{"in": 1, "class": 2}) == 3
assert quirks.Make(**{"new": "x", "default": True}) == "default"
assert quirks.Limit(id=2, text="ab") == 4
# An operation that may answer with headers gives them beside the body.
assert quirks.Traced(_soapheaders={"TTrace": {"Id": "t-1"}}).body.TracedResult == "t-1"
quirks.Checked(_soapheaders={"TTrace": {"Id": "t-2"}})
quirks.Note()

with tempfile.TemporaryDirectory() as folder:
    paths = {schema.get("targetNamespace"): os.path.join(folder, f"{number}.xsd") for number, schema in enumerate(schemas)}
    for schema in schemas:
        for imported in schema.findall(f"{XS}import"):
            imported.set("schemaLocation", paths[imported.get("namespace")])
        etree.ElementTree(etree.fromstring(etree.tostring(schema))).write(paths[schema.get("targetNamespace")])
    for number, reply in enumerate(replies):
        instance = os.path.join(folder, f"reply{number}.xml")
        with open(instance, "wb") as file:
            file.write(reply)
        checked = subprocess.run(["xmllint", "--noout", "--schema", paths[target], instance], capture_output=True, text=True)
        assert checked.returncode == 0, checked.stderr + reply.decode()
