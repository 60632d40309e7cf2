// Usage: node two_tabs.mjs SERVICE-URL USER PASSWORD [SCREENSHOT.png]

import assert from "node:assert/strict";
import { execSync } from "node:child_process";
import { chromium } from "playwright-core";

const [url, user, password, screenshot] = process.argv.slice(2);
const browser = await chromium.launch({
  executablePath: execSync("command -v chromium").toString().trim(),
  args: ["--disable-gpu", "--disable-quic", "--no-proxy-server"],
});
const problems = [];

async function logOn(tab, passwordToTry) {
  await tab.getByLabel("User").fill(user);
  await tab.getByLabel("Password").fill(passwordToTry);
  await tab.getByRole("button", { name: "Log on" }).click();
}

async function createOrder(tab, customer, total) {
  await tab.getByLabel("Customer").fill(customer);
  await tab.getByLabel("Total").fill(total);
  await tab.getByRole("button", { name: "Create order" }).click();
  await tab.waitForFunction(() => document.querySelector("[name=customer]").value === "");
}

const rowOf = (tab, customer) => tab.getByRole("row").filter({ hasText: customer });

try {
  const context = await browser.newContext({ viewport: { width: 760, height: 400 }, deviceScaleFactor: 2 });
  context.setDefaultTimeout(60_000);
  context.on("weberror", (error) => problems.push(error.error()));
  context.on("request", (request) => request.url().startsWith(url) || problems.push(request.url()));

  const [first, second] = [await context.newPage(), await context.newPage()];
  for (const tab of [first, second]) await tab.goto(`${url}html/`);
  await logOn(first, "wrong");
  await first.getByText("Invalid username and or password!").waitFor();
  for (const tab of [first, second]) {
    await logOn(tab, password);
    await tab.getByText("Live").waitFor();
  }

  await createOrder(first, "Ada Lovelace", "1250.5");
  await rowOf(second, "Ada Lovelace").getByText("1,250.50").waitFor();
  await rowOf(second, "Ada Lovelace").getByRole("button", { name: "Ship" }).click();
  await rowOf(first, "Ada Lovelace").getByText("Shipped").waitFor();

  await createOrder(second, "Grace Hopper", "89");
  await createOrder(second, "Alan Turing", "314.15");
  await rowOf(first, "Alan Turing").waitFor();
  if (screenshot) await first.screenshot({ path: screenshot });

  await rowOf(first, "Alan Turing").getByRole("button", { name: "Delete" }).click();
  await rowOf(second, "Alan Turing").waitFor({ state: "detached" });
  await first.getByRole("button", { name: "Log off" }).click();
  await first.getByRole("button", { name: "Log on" }).waitFor();
  assert.deepEqual(problems, []);
} finally {
  await browser.close();
}
