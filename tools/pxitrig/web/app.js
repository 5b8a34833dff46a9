// The page of pxitrig serve: reads the chassis, their lines and their
// stored settings from the server's JSON interface every half second, and
// sends the actions of the client label chosen on the page. It shows only
// what the server answered: nothing changes on the page unless the library
// changed it. Every label is set as text, never as markup.
"use strict";

const kPollMs = 500;

// The access token comes with the address the page was opened with
// (#token=...); it is kept in memory only and taken out of the address bar.
const gToken = (() => {
  const l_Match = /(?:^#|&)token=([^&]*)/.exec(window.location.hash);
  if (l_Match) {
    history.replaceState(null, "", window.location.pathname + window.location.search);
    return decodeURIComponent(l_Match[1]);
  }
  return "";
})();

const gState = {
  chassis: [],          // documents of GET /api/chassis
  views: new Map(),     // chassis number -> {key, text, document, busy, stored}
  selection: new Map(), // chassis number -> ["bus.line", ...] in click order
  polling: false,
};

function element(a_Tag, a_Attributes, ...a_Children) {
  const l_Element = document.createElement(a_Tag);
  for (const [l_Name, l_Value] of Object.entries(a_Attributes || {})) {
    if (l_Name === "class") {
      l_Element.className = l_Value;
    } else if (l_Name === "text") {
      l_Element.textContent = l_Value;
    } else {
      l_Element.setAttribute(l_Name, l_Value);
    }
  }
  for (const l_Child of a_Children) {
    if (l_Child !== null && l_Child !== undefined) {
      l_Element.append(typeof l_Child === "string" ? document.createTextNode(l_Child) : l_Child);
    }
  }
  return l_Element;
}

async function request(a_Method, a_Path, a_Body) {
  const l_Headers = {};
  if (gToken) {
    l_Headers["Authorization"] = "Bearer " + gToken;
  }
  const l_Options = { method: a_Method, headers: l_Headers, cache: "no-store", credentials: "omit" };
  if (a_Body !== undefined) {
    l_Headers["Content-Type"] = "application/json";
    l_Options.body = JSON.stringify(a_Body);
  }
  const l_Response = await fetch(a_Path, l_Options);
  const l_Text = await l_Response.text();
  let l_Document = null;
  try {
    l_Document = JSON.parse(l_Text);
  } catch (l_Error) {
    l_Document = { error: { kind: "request", message: "the server answered " + l_Response.status + " without JSON" } };
  }
  return { status: l_Response.status, text: l_Text, document: l_Document };
}

function showMessage(a_Kind, a_Text) {
  const l_Message = document.getElementById("message");
  l_Message.dataset.kind = a_Kind;
  l_Message.textContent = a_Text;
}

// A refusal in the words pxitrig uses: its message (the request, the rule
// where the tool can tell it, the code's constant and number), then the
// notes the tool adds.
function refusalText(a_Document) {
  const l_Error = a_Document.error || {};
  let l_Text = "refused: " + (l_Error.message || "the server gave no reason");
  for (const l_Note of a_Document.notes || []) {
    l_Text += "\nnote: " + l_Note;
  }
  for (const l_Diagnosis of a_Document.diagnoses || []) {
    l_Text += "\ncause: " + l_Diagnosis.cause + "\nnext step: " + l_Diagnosis.nextStep;
  }
  return l_Text;
}

function lineName(a_Point) {
  return a_Point.bus + "." + a_Point.line;
}

function point(a_Name) {
  const [l_Bus, l_Line] = a_Name.split(".").map(Number);
  return { bus: l_Bus, line: l_Line };
}

function managedAs(a_Chassis) {
  if (!a_Chassis.forwarded) {
    return "the maker's chassis: this trigger manager keeps its lines";
  }
  if (!a_Chassis.vendor || a_Chassis.vendor === "None") {
    return "another vendor's chassis without a trigger manager: not supported";
  }
  return "another vendor's chassis: forwarded to " + a_Chassis.vendor + "'s trigger manager " +
    (a_Chassis.vendorLibrary || "(no library named)");
}

function slotText(a_Slots) {
  if (!a_Slots || a_Slots.length === 0) {
    return "no slots";
  }
  // Runs of consecutive slots as "1-6".
  const l_Runs = [];
  let l_Start = a_Slots[0];
  let l_Previous = a_Slots[0];
  for (const l_Slot of a_Slots.slice(1).concat([null])) {
    if (l_Slot !== l_Previous + 1) {
      l_Runs.push(l_Start === l_Previous ? String(l_Start) : l_Start + "-" + l_Previous);
      l_Start = l_Slot;
    }
    l_Previous = l_Slot;
  }
  return (a_Slots.length === 1 ? "slot " : "slots ") + l_Runs.join(", ");
}

function selectionOf(a_Number) {
  if (!gState.selection.has(a_Number)) {
    gState.selection.set(a_Number, []);
  }
  return gState.selection.get(a_Number);
}

function client() {
  return {
    label: document.getElementById("label").value,
    persistent: document.getElementById("persistent").checked,
  };
}

async function act(a_Number, a_Action) {
  const l_Selected = selectionOf(a_Number);
  const l_Body = client();
  if (a_Action === "reserve" || a_Action === "release") {
    l_Body.lines = l_Selected.map(point);
  } else if (a_Action === "route") {
    l_Body.source = point(l_Selected[0]);
    l_Body.destination = point(l_Selected[1]);
  } else if (a_Action === "unroute") {
    if (l_Selected.length === 2) {
      l_Body.source = point(l_Selected[0]);
    }
    l_Body.destination = point(l_Selected[l_Selected.length - 1]);
  }
  let l_Answer;
  try {
    l_Answer = await request("POST", "/api/chassis/" + a_Number + "/" + a_Action, l_Body);
  } catch (l_Error) {
    showMessage("error", "no answer from the server: " + l_Error.message);
    return;
  }
  if (l_Answer.status === 200) {
    showMessage("ok", "done: " + l_Answer.document.command);
    gState.selection.set(a_Number, []);
  } else {
    showMessage("error", refusalText(l_Answer.document));
  }
  await refresh();
}

async function reboot() {
  const l_Button = document.getElementById("reboot");
  l_Button.disabled = true;
  try {
    const l_Answer = await request("POST", "/api/reboot", {});
    if (l_Answer.status === 200) {
      showMessage("ok", "rebooted: the service was finalised and initialised again");
    } else {
      showMessage("error", refusalText(l_Answer.document));
    }
    await readChassis();
    await refresh();
  } catch (l_Error) {
    showMessage("error", "no answer from the server: " + l_Error.message);
  } finally {
    l_Button.disabled = false;
  }
}

function storedList(a_Stored) {
  const l_Aside = element("aside", { class: "stored" }, element("h3", { text: "Stored for the next boot" }));
  if (!a_Stored) {
    return l_Aside;
  }
  const l_List = element("ul");
  for (const l_Record of a_Stored.reservations || []) {
    l_List.append(element("li", { "data-kind": "reservation" }, "reservation " + lineName(l_Record) + " for ",
      element("b", { text: l_Record.owner })));
  }
  for (const l_Record of a_Stored.routes || []) {
    l_List.append(element("li", { "data-kind": "route" },
      "route " + lineName(l_Record.source) + " -> " + lineName(l_Record.destination) +
      (l_Record.mode ? " (mode " + l_Record.mode + ")" : "")));
  }
  if (l_List.children.length === 0) {
    l_Aside.append(element("p", { class: "none", text: "nothing" }));
  } else {
    l_Aside.append(l_List);
  }
  if (a_Stored.problem) {
    l_Aside.append(element("p", { class: "problem", text: a_Stored.problem }));
  }
  return l_Aside;
}

function cell(a_Number, a_Line) {
  const l_Name = lineName(a_Line);
  const l_Cell = element("td", {
    class: "cell", "data-bus": a_Line.bus, "data-line": a_Line.line, "data-state": a_Line.state,
    title: "line " + l_Name,
  });
  if (a_Line.owner !== undefined) {
    l_Cell.dataset.owner = a_Line.owner;
  }
  if (a_Line.state === "free") {
    l_Cell.append(element("span", { class: "free", text: "free" }));
  } else if (a_Line.state === "error") {
    l_Cell.append(element("span", { class: "owner", text: "code " + a_Line.code }));
  } else {
    l_Cell.append(element("span", { class: "owner", text: a_Line.owner }));
  }
  if (a_Line.source) {
    l_Cell.dataset.source = lineName(a_Line.source);
    l_Cell.append(element("span", { class: "from", text: "from " + lineName(a_Line.source) }));
  }
  if (a_Line.stored) {
    l_Cell.dataset.stored = "true";
    l_Cell.append(element("span", { class: "stored", title: "stored for the next boot", text: "*" }));
  }
  const l_Order = selectionOf(a_Number).indexOf(l_Name);
  if (l_Order >= 0) {
    l_Cell.classList.add("selected");
    l_Cell.append(element("span", { class: "order", text: String(l_Order + 1) }));
  }
  l_Cell.addEventListener("click", () => {
    const l_Selected = selectionOf(a_Number);
    const l_At = l_Selected.indexOf(l_Name);
    if (l_At >= 0) {
      l_Selected.splice(l_At, 1);
    } else {
      l_Selected.push(l_Name);
    }
    render(a_Number);
  });
  return l_Cell;
}

function actionBar(a_Number) {
  const l_Selected = selectionOf(a_Number);
  const l_Bar = element("div", { class: "actions" },
    element("span", { class: "selection",
      text: l_Selected.length ? "selected: " + l_Selected.join(", ") : "no line selected" }));
  const l_Buttons = [
    ["reserve", "Reserve", l_Selected.length >= 1],
    ["release", "Release", l_Selected.length >= 1],
    ["route", "Route first \u2192 second", l_Selected.length === 2],
    ["unroute", "Unroute", l_Selected.length === 1 || l_Selected.length === 2],
    ["clear", "Clear all of this label", true],
  ];
  for (const [l_Action, l_Text, l_Enabled] of l_Buttons) {
    const l_Button = element("button", { type: "button", "data-action": l_Action, text: l_Text });
    l_Button.disabled = !l_Enabled;
    l_Button.addEventListener("click", () => act(a_Number, l_Action));
    l_Bar.append(l_Button);
  }
  return l_Bar;
}

// Arrows from each driven line's source to the line, over the matrix.
function drawRoutes(a_Wrap) {
  const l_Svg = a_Wrap.querySelector("svg.routes");
  const l_Box = a_Wrap.getBoundingClientRect();
  l_Svg.setAttribute("width", l_Box.width);
  l_Svg.setAttribute("height", l_Box.height);
  while (l_Svg.lastChild && l_Svg.lastChild.tagName !== "defs") {
    l_Svg.removeChild(l_Svg.lastChild);
  }
  for (const l_Destination of a_Wrap.querySelectorAll("td.cell[data-source]")) {
    const [l_Bus, l_Line] = l_Destination.dataset.source.split(".");
    const l_Source = a_Wrap.querySelector('td.cell[data-bus="' + l_Bus + '"][data-line="' + l_Line + '"]');
    if (!l_Source) {
      continue;
    }
    const l_From = l_Source.getBoundingClientRect();
    const l_To = l_Destination.getBoundingClientRect();
    // From the middle of the source line to the edge of the destination
    // line, bowed to the side so that it stays visible between neighbours.
    const l_Down = l_To.top > l_From.top;
    const l_X1 = l_From.left + l_From.width * 0.72 - l_Box.left;
    const l_Y1 = l_From.top + l_From.height / 2 - l_Box.top;
    const l_X2 = l_To.left + l_To.width * 0.72 - l_Box.left;
    const l_Y2 = (l_Down ? l_To.top : l_To.bottom) - l_Box.top;
    const l_Bow = 0.2 * l_From.width + 0.1 * Math.abs(l_X2 - l_X1);
    const l_Path = document.createElementNS("http://www.w3.org/2000/svg", "path");
    l_Path.setAttribute("class", "route");
    l_Path.setAttribute("d", "M" + l_X1 + "," + l_Y1 + " C" + (l_X1 + l_Bow) + "," + l_Y1 + " " + (l_X2 + l_Bow) + "," +
      (l_Y2 + (l_Down ? -l_Bow : l_Bow)) + " " + l_X2 + "," + l_Y2);
    l_Path.setAttribute("marker-end", "url(#arrow-" + a_Wrap.dataset.chassis + ")");
    l_Path.dataset.source = l_Destination.dataset.source;
    l_Path.dataset.destination = l_Destination.dataset.bus + "." + l_Destination.dataset.line;
    l_Svg.append(l_Path);
    const l_Start = document.createElementNS("http://www.w3.org/2000/svg", "circle");
    l_Start.setAttribute("cx", l_X1);
    l_Start.setAttribute("cy", l_Y1);
    l_Start.setAttribute("r", "3.5");
    l_Svg.append(l_Start);
  }
}

function routeLayer(a_Number) {
  const l_Namespace = "http://www.w3.org/2000/svg";
  const l_Svg = document.createElementNS(l_Namespace, "svg");
  l_Svg.setAttribute("class", "routes");
  const l_Defs = document.createElementNS(l_Namespace, "defs");
  const l_Marker = document.createElementNS(l_Namespace, "marker");
  l_Marker.setAttribute("id", "arrow-" + a_Number);
  l_Marker.setAttribute("viewBox", "0 0 10 10");
  l_Marker.setAttribute("refX", "9");
  l_Marker.setAttribute("refY", "5");
  l_Marker.setAttribute("markerWidth", "7");
  l_Marker.setAttribute("markerHeight", "7");
  l_Marker.setAttribute("orient", "auto-start-reverse");
  const l_Head = document.createElementNS(l_Namespace, "path");
  l_Head.setAttribute("d", "M0,0 L10,5 L0,10 z");
  l_Head.setAttribute("fill", "#059669");
  l_Marker.append(l_Head);
  l_Defs.append(l_Marker);
  l_Svg.append(l_Defs);
  return l_Svg;
}

function render(a_Number) {
  const l_Section = document.getElementById("chassis-" + a_Number);
  const l_View = gState.views.get(a_Number);
  const l_Chassis = gState.chassis.find((a_Item) => a_Item.number === a_Number);
  if (!l_Section || !l_Chassis) {
    return;
  }
  const l_Body = l_Section.querySelector(".body");
  l_Body.replaceChildren();
  if (!l_View) {
    return;
  }
  if (l_View.busy) {
    const l_Busy = l_View.busy;
    l_Section.dataset.busy = "true";
    l_Body.append(element("div", { class: "busy" },
      "busy: a background task applies the chassis' stored settings; waited " +
      Math.round(l_Busy.waitedMs / 1000) + " s since the service started (the task starts after " +
      Math.round(l_Busy.firstAttemptMs / 1000) + " s and gives up after " + Math.round(l_Busy.givesUpMs / 60000) +
      " min). Its lines appear when it has finished."));
    l_Body.append(element("div", { class: "layout" }, storedList(l_View.stored)));
    return;
  }
  delete l_Section.dataset.busy;
  if (l_View.error) {
    l_Body.append(element("div", { class: "busy", text: refusalText(l_View.error) }));
    return;
  }
  const l_Document = l_View.document;
  const l_Slots = new Map((l_Chassis.segments || []).map((a_Segment) => [a_Segment.bus, a_Segment.slots]));
  const l_Head = element("tr", {}, element("th", { text: "bus" }), element("th", { text: "slots" }));
  for (let l_Line = 0; l_Line < 8; ++l_Line) {
    l_Head.append(element("th", { text: "line " + l_Line }));
  }
  const l_Rows = element("tbody");
  for (const l_Bus of l_Document.buses || []) {
    const l_Row = element("tr", { "data-bus": l_Bus.bus }, element("th", { text: String(l_Bus.bus) }),
      element("td", { class: "slots", text: slotText(l_Slots.get(l_Bus.bus)) }));
    for (const l_Line of l_Bus.lines) {
      l_Row.append(cell(a_Number, l_Line));
    }
    l_Rows.append(l_Row);
  }
  const l_Wrap = element("div", { class: "matrix-wrap", "data-chassis": a_Number },
    element("table", { class: "matrix" }, element("thead", {}, l_Head), l_Rows));
  l_Wrap.append(routeLayer(a_Number));
  l_Body.append(element("div", { class: "layout" }, l_Wrap, storedList(l_Document.stored)));
  l_Body.append(element("p", { class: "legend",
    text: "free; LABEL reserved; \"from B.L\" driven from bus B line L (an arrow); * stored for the next boot" }));
  l_Body.append(actionBar(a_Number));
  drawRoutes(l_Wrap);
}

function renderAll() {
  const l_Main = document.getElementById("chassis-list");
  const l_Wanted = gState.chassis.map((a_Chassis) => "chassis-" + a_Chassis.number).join(" ");
  if (l_Main.dataset.shown !== l_Wanted) {
    l_Main.replaceChildren();
    if (gState.chassis.length === 0) {
      l_Main.append(element("p", { text: "The PXI query library reports no chassis." }));
    }
    for (const l_Chassis of gState.chassis) {
      const l_Facts = element("dl", { class: "facts" },
        element("dt", { text: "manufacturer" }), element("dd", { text: l_Chassis.manufacturer }),
        element("dt", { text: "model" }), element("dd", { text: l_Chassis.model }),
        element("dt", { text: "trigger buses" }),
        element("dd", { text: (l_Chassis.segments || []).map((a_Segment) =>
          a_Segment.bus + " (" + slotText(a_Segment.slots) + ")").join(", ") || "none" }),
        element("dt", { text: "managed as" }), element("dd", { text: managedAs(l_Chassis) }));
      l_Main.append(element("section", { class: "chassis", id: "chassis-" + l_Chassis.number },
        element("h2", {}, "chassis " + l_Chassis.number, element("span", { class: "key", text: l_Chassis.key })),
        l_Facts, element("div", { class: "body" })));
    }
    l_Main.dataset.shown = l_Wanted;
  }
  for (const l_Chassis of gState.chassis) {
    render(l_Chassis.number);
  }
}

async function readChassis() {
  const l_Answer = await request("GET", "/api/chassis");
  if (l_Answer.status !== 200) {
    showMessage("error", refusalText(l_Answer.document));
    return;
  }
  gState.chassis = l_Answer.document.chassis || [];
  document.getElementById("chassis-list").dataset.shown = "";
  renderAll();
}

async function readView(a_Number) {
  const l_Answer = await request("GET", "/api/chassis/" + a_Number);
  let l_View = { text: l_Answer.text };
  if (l_Answer.status === 200) {
    l_View.document = l_Answer.document;
  } else if (l_Answer.document.busy) {
    // What the task will apply, read from the storage file.
    const l_Stored = await request("GET", "/api/chassis/" + a_Number + "/stored");
    l_View.busy = l_Answer.document.busy;
    l_View.stored = l_Stored.status === 200 ? l_Stored.document.stored : null;
    l_View.text = JSON.stringify(l_View.busy) + l_Stored.text;
  } else {
    l_View.error = l_Answer.document;
  }
  const l_Before = gState.views.get(a_Number);
  gState.views.set(a_Number, l_View);
  return !l_Before || l_Before.text !== l_View.text;
}

async function refresh() {
  const l_Footer = document.querySelector("footer");
  try {
    let l_Changed = false;
    for (const l_Chassis of gState.chassis) {
      l_Changed = (await readView(l_Chassis.number)) || l_Changed;
    }
    if (l_Changed) {
      renderAll();
    }
    l_Footer.dataset.state = "live";
    document.getElementById("connection").textContent =
      "live: read " + new Date().toLocaleTimeString() + " (every " + kPollMs + " ms)";
  } catch (l_Error) {
    l_Footer.dataset.state = "lost";
    document.getElementById("connection").textContent = "no answer from the server: " + l_Error.message;
  }
}

async function poll() {
  if (gState.polling) {
    return;
  }
  gState.polling = true;
  try {
    if (gState.chassis.length === 0) {
      await readChassis();
    }
    await refresh();
  } catch (l_Error) {
    document.getElementById("connection").textContent = "no answer from the server: " + l_Error.message;
  } finally {
    gState.polling = false;
  }
}

window.addEventListener("DOMContentLoaded", () => {
  document.getElementById("reboot").addEventListener("click", reboot);
  document.getElementById("client").addEventListener("submit", (a_Event) => a_Event.preventDefault());
  window.addEventListener("resize", () => {
    for (const l_Wrap of document.querySelectorAll(".matrix-wrap")) {
      drawRoutes(l_Wrap);
    }
  });
  poll();
  window.setInterval(poll, kPollMs);
});
