// The front's entry module. It boots from the local origin as it is, with or without a
// fragment (the page's inline script has already marked the call window). The front's
// services (core/, shell/ beside this file) start from here as they arrive.

function startScreen() {
  const screen = document.createElement("main");
  screen.className = "start-screen";
  const title = document.createElement("h1");
  title.className = "start-title";
  title.textContent = "Talvo";
  screen.append(title);
  return screen;
}

document.getElementById("root").replaceChildren(startScreen());
