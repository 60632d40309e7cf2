import { Session } from "./runtime.js";

const $ = (id) => document.getElementById(id);
const session = new Session();
const orders = await session.load("Orders");
const money = new Intl.NumberFormat("en", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

/** Wraps an action so that its failure is shown on the page. */
const reporting = (action) => async (event) => {
  event?.preventDefault();
  $("error").textContent = "";
  try {
    await action(event);
  } catch (error) {
    $("error").textContent = error.message;
  }
};

function rowOf(order) {
  const row = $("row").content.cloneNode(true);
  const part = (name) => row.querySelector(`.${name}`);
  part("id").textContent = order.id;
  part("customer").textContent = order.customer;
  part("total").textContent = money.format(order.total);
  part("status").textContent = part("status").dataset.status = order.status;
  part("ship").hidden = order.status !== "Open";
  part("ship").onclick = reporting(() => orders.updateOrder(order.id, "Shipped"));
  part("delete").onclick = reporting(() => orders.deleteOrder(order.id));
  return row;
}

let newestRefresh = 0;
async function refresh() {
  const thisRefresh = ++newestRefresh;
  const list = await orders.getOrders();
  if (thisRefresh !== newestRefresh) return;
  $("orders").replaceChildren(...list.map(rowOf));
  $("empty").hidden = list.length > 0;
}

function showSession() {
  document.body.dataset.state = session.sessionHeader ? "member" : "guest";
  $("who").textContent = session.sessionHeader?.userName ?? "";
}

orders.onOrderChanged(() => reporting(refresh)());

session.onLost = (error) => {
  $("error").textContent = error.message;
  showSession();
};

$("logon").onsubmit = reporting(async ({ target: form }) => {
  await session.logOn(form.user.value, form.password.value);
  form.reset();
  showSession();
  await refresh();
});

$("logoff").onclick = reporting(() => session.logOff().finally(showSession));

$("create").onsubmit = reporting(async ({ target: form }) => {
  await orders.createOrder(form.customer.value, form.total.valueAsNumber);
  form.reset();
  form.customer.focus();
});

showSession();
await reporting(refresh)();
