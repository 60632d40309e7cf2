"""Calls the module of Library.h as its WSDL describes it, and holds every reply against the WSDL's schema."""
import datetime
import sys
import urllib.request

import zeep
from lxml import etree

url = sys.argv[1] + "soap/Library?wsdl"
definitions = etree.parse(urllib.request.urlopen(url))
schema = etree.XMLSchema(etree.fromstring(etree.tostring(definitions.find(".//{*}schema"))))


class Validator(zeep.Plugin):
    def ingress(self, envelope, http_headers, operation):
        schema.assertValid(etree.fromstring(etree.tostring(envelope.find("{*}Body")[0])))
        return envelope, http_headers


client = zeep.Client(url, plugins=[Validator()])
library = client.service
operations = [operation.get("name") for operation in definitions.findall("{*}portType/{*}operation")]
assert operations == "GetBook CreateBook Search Enrol Count Upload Settings SoapOnly GetLimit".split(), operations

book = library.GetBook(1)
assert (book.Title, book.Genres.TGenre, book.Shelf.int) == ("Odes", ["Poetry", "Travel"], [1, 2, 3]), book
assert book.Added.replace(tzinfo=None) == datetime.datetime(2024, 2, 29, 12) and book.Price is None, book
book.Price = 9.5
assert library.CreateBook(book) == book

reader = library.Enrol({"FullName": "Ann", "Loans": 0, "Sponsor": {"FullName": "Bo <&>", "Loans": 0}})
assert (reader.FullName, reader.Sponsor.FullName, reader.Loans) == ("Ann", "Bo <&>", 2), reader
counts = library.Count(books=1)
assert (counts.books, counts.readers) == (7, 7), counts
assert library.Upload(b"\0\1\2") == 3
assert library.GetLimit() == 3
