// Usage: node quirks_client.mjs CLIENT.js SWAGGER.json SERVICE-URL
// Loads the generated client of the module of Quirks.h in strict mode, calls each of its functions on the server, and
// holds every reply against what the method returns and against the Swagger model of the operation.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

const [clientFile, swaggerFile, url] = process.argv.slice(2);
const swagger = JSON.parse(readFileSync(swaggerFile, "utf8"));

const sent = [];
function EventTarget() {
  this.addListener = () => {};
}
function execMethod({ moduleName, methodName, arguments: args }) {
  sent.push(methodName);
  return fetch(`${url}json/${moduleName}/${methodName}`, {
    method: "POST",
    headers: { "Content-Type": "application/json", Accept: "application/json" },
    body: JSON.stringify(args),
  }).then(async (reply) => ({ methodName, status: reply.status, value: await reply.json() }));
}
const Quirks = new Function("EventTarget", "execMethod", `"use strict";\n${readFileSync(clientFile, "utf8")}\nreturn Quirks;`)(
  EventTarget,
  execMethod,
);
const client = new Quirks();
client.sessionManager = { sessionHeader: { sessionId: "s" }, moduleLoaded: () => true };

// A template literal and the comparisons of the language call what every object inherits.
assert.equal(`${client}`, "[object Object]");
assert.equal(client.valueOf(), client);
assert.deepEqual(sent, []);

// function: [arguments, what the method returns]; null where the reply is not compared here.
const expected = {
  within: [[1, 2], 3],
  make: [["x", false], "x"],
  callbacks: [[1, 2, 3], {}],
  when: [["Late"], "Late"],
  name_: [[], "quirks"],
  active_: [[], true],
  events_: [[], 0],
  limit: [[2, "ab"], 4],
  divMod: [[7, 2], { divModResult: 3, remainder: 1 }],
  note: [[], null],
  traced: [[{ Id: "x" }], null],
  checked: [[], {}],
  count: [[], 1],
  toString_: [[], "quirks"],
  store: [["abc", 1], { storeResult: 5, total: 4, tag: "t-abc" }],
  pairs: [[], [[1, 2], [3, 4]]],
};
const functions = Object.keys(client).filter((key) => typeof client[key] === "function" && key !== "addListener");
assert.deepEqual(functions.filter((key) => !key.startsWith("on")).sort(), Object.keys(expected).sort());

function operationOf(methodName) {
  const api = swagger.apis.find((each) => each.path === `/${methodName}`);
  assert.ok(api, `Swagger has no API for ${methodName}`);
  return api.operations[0];
}

/** Holds a value against a Swagger type: an operation, a parameter or a model's property. */
function conforms(value, schema, where) {
  const type = schema.$ref ?? schema.type;
  if (type === undefined) return assert.deepEqual(value, {}, `${where} has no type, and the reply is not empty`);
  if (type === "array") {
    assert.ok(Array.isArray(value), `${where} is not an array: ${JSON.stringify(value)}`);
    return value.forEach((each, i) => conforms(each, schema.items, `${where}[${i}]`));
  }
  const primitive = { integer: "number", number: "number", string: "string", boolean: "boolean" }[type];
  if (primitive) return assert.equal(typeof value, primitive, `${where}: ${JSON.stringify(value)} is no ${type}`);
  const model = swagger.models[type];
  assert.ok(model, `${where}: no model ${type}`);
  if (model.properties.asString) return assert.ok(model.properties.asString.enum.includes(value), where);
  const members = Object.keys(model.properties).filter((name) => name !== "className");
  assert.deepEqual(Object.keys(value).sort(), members.sort(), `${where}: the members of ${type}`);
  for (const name of members) conforms(value[name], model.properties[name], `${where}.${name}`);
}

for (const [name, [args, result]] of Object.entries(expected)) {
  const reply = await client[name](...args);
  assert.equal(reply.status, 200, `${name}: ${JSON.stringify(reply.value)}`);
  if (result !== null) assert.deepEqual(reply.value, result, name);
  if (result !== null) conforms(reply.value, operationOf(reply.methodName), reply.methodName);
  console.log(name, reply.methodName, JSON.stringify(reply.value));
}
