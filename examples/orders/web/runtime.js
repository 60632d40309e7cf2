// What the generated JavaScript clients stand on: calls, a session, and events by long poll.

const root = new URL("..", location.href);

async function post(path, args, sessionId) {
  const headers = { "Content-Type": "application/json", Accept: "application/json" };
  if (sessionId) headers["X-Session-Id"] = sessionId;
  // Without credentials, a 401 reaches this code instead of opening the browser's own log-on dialog.
  const reply = await fetch(new URL(`json/${path}`, root), {
    method: "POST", headers, body: JSON.stringify(args), credentials: "omit",
  });
  if (reply.ok) return reply.json();
  const body = await reply.json().catch(() => ({}));
  throw Object.assign(new Error(body.errorMessage ?? reply.statusText), { code: body.errorCode ?? `${reply.status}` });
}

export class Session {
  sessionHeader = undefined;
  /** Called with the reason when the session has expired or the server has gone. */
  onLost = () => {};

  #modules = new Set();
  #listeners = [];

  moduleLoaded(name) {
    return this.#modules.has(name);
  }

  /** Fetches the client that the server generates for a module, and returns an instance of it. */
  async load(moduleName) {
    const reply = await fetch(new URL(`json/Docs/Script/${moduleName}`, root));
    if (!reply.ok) throw new Error(`The module ${moduleName} could not be loaded.`);

    const session = this;
    function eventTarget() {
      this.addListener = (event, handler) => session.#listeners.push({ moduleName, eventName: event.name, handler });
    }
    function execMethod({ moduleName, methodName, arguments: args, onSuccess, onError }) {
      const result = post(`${moduleName}/${methodName}`, args);
      if (onSuccess || onError) result.then(onSuccess, (error) => onError?.(error.code, error.message));
      return result;
    }
    // Passed as parameters, so that the browser's own EventTarget stays as it is.
    const source = `${await reply.text()}return new ${moduleName}();`;
    const module = new Function("EventTarget", "execMethod", source)(eventTarget, execMethod);
    module.sessionManager = this;
    this.#modules.add(moduleName);
    return module;
  }

  /** Opens a session, and subscribes it to the events that have a listener. */
  async logOn(userName, passWord) {
    const sessionId = await post("SessionManager/Authenticate", { userName, passWord });
    for (const { moduleName, eventName } of this.#listeners)
      await post("SessionManager/Advise", { moduleName, eventName, queue: true, eventFormat: "JSON" }, sessionId);
    this.sessionHeader = { sessionId, userName };
    this.#poll(this.sessionHeader);
  }

  async logOff() {
    const { sessionId } = this.sessionHeader;
    this.sessionHeader = undefined;
    await post("SessionManager/CloseSession", {}, sessionId);
  }

  async #poll(header) {
    try {
      while (this.sessionHeader === header) {
        const event = await post("SessionManager/GetEvent", {}, header.sessionId);
        if (!event.success && !event.timeOut) throw new Error("The session has ended.");
        for (const { moduleName, eventName, handler } of this.#listeners)
          if (moduleName === event.moduleName && eventName === event.eventName) handler(event.value);
      }
    } catch (error) {
      if (this.sessionHeader !== header) return;
      this.sessionHeader = undefined;
      this.onLost(error);
    }
  }
}
