"""Usage: soap_client.py SERVICE-URL USER PASSWORD"""
import sys

import zeep
import zeep.exceptions

url, user, password = sys.argv[1:]


def connect(module):
    """Reading the WSDL takes HTTP credentials. The calls are made without them."""
    transport = zeep.Transport()
    transport.session.auth = (user, password)
    client = zeep.Client(f"{url}soap/{module}?wsdl", transport=transport)
    transport.session.auth = None
    return client


def failure(call, *arguments, **named):
    try:
        call(*arguments, **named)
    except zeep.exceptions.Error as error:
        return error.message
    raise AssertionError("the call succeeded")


calc = connect("Calc").service
assert calc.Add(20, 22) == 42
assert calc.Divide(1, 3) == 1 / 3
assert calc.Echo("<a> & &amp; \u00e9 \U0001f600") == "<a> & &amp; \u00e9 \U0001f600"
result = calc.DivMod(17, 5)
assert (result.DivModResult, result.remainder) == (3, 2), result
assert failure(calc.Divide, 1, 0) == "Division by zero!"

sessions = connect("SessionManager").service
session = sessions.Authenticate(user, password)
header = {"TCvAppServerSessionHeader": {"SessionId": session, "UserName": user}}
# zeep sends a header only where the WSDL declares it, so it must for the methods that read the session.
assert sessions.GetCurrentSession(_soapheaders=header).UserName == user
orders = connect("Orders").service
failure(orders.CreateOrder, "Ada", 12.5)
order = orders.CreateOrder("Ada", 12.5, _soapheaders=header)
assert (order.Id, order.Customer, order.Total, order.Status) == (1, "Ada", 12.5, "Open"), order
orders.UpdateOrder(order.Id, "Shipped", _soapheaders=header)
assert orders.GetOrder(order.Id).Status == "Shipped"
assert failure(orders.GetOrder, 2) == "There is no order 2!"

sessions.CloseSession(_soapheaders=header)
assert failure(sessions.GetCurrentSession, _soapheaders=header) == "There is no active session!"
other = sessions.Authenticate(user, password)
sessions.Logoff(_soapheaders={"TCvAppServerSessionHeader": {"SessionId": other, "UserName": user}})
assert not sessions.SessionExists(user, other, False)

# The built-in module's WSDL holds all modules.
assert connect("AppServer").bind("Calc", "CalcSoap").Add(1, 2) == 3
