// kaax_reports.js: what the form says of the files it was given: a report for the picture, one
// for the text and one for a drop's other files, each kept until its kind is given again.

const Working = { reading: 'reading…', converting: 'converting…' };

// `slots` maps each kind of show file to {element, what} ("picture", "text"); `otherSlot` is the
// element for what a drop held besides.
export function createReports(slots, otherSlot) {
  // The name of the visitor's file the show now runs, by kind; none while it runs its own.
  const inShow = new Map();

  function part(tag, className, text) {
    const element = document.createElement(tag);
    element.className = className;
    element.textContent = text;
    return element;
  }

  // A report: its file and what became of it (`state`), then what the converter said of it,
  // one line each, `details` after that (how the picture was fitted, ...), and `shownLines`, the
  // text's lines as the show will show them, as a numbered list.
  function render(element, { state, title, outcome, said = [], details = [], shownLines = [] }) {
    element.replaceChildren();
    element.dataset.state = state;
    element.append(part('span', 'report-title', title), ' ', part('span', 'report-outcome', outcome));
    for (const line of [...said, ...details]) element.append(part('span', 'report-said', line));
    if (shownLines.length > 0) {
      const list = part('ol', 'report-lines', '');
      for (const line of shownLines) list.append(part('li', '', line));
      element.append(list);
    }
    element.hidden = false;
  }

  const lines = (text) => text.split('\n').filter((line) => line !== '');
  const title = (kind, name) => `${slots[kind].what[0].toUpperCase()}${slots[kind].what.slice(1)} ${name}:`;

  return {
    working(kind, name, doing) {
      render(slots[kind].element, { state: 'working', title: title(kind, name), outcome: Working[doing] });
    },
    // `report` is what kaaxtool says of the file it made, a line each; `extra` may add
    // {details, shownLines} to it.
    taken(kind, name, report, extra = {}) {
      inShow.set(kind, name);
      render(slots[kind].element, {
        state: 'taken', title: title(kind, name), outcome: 'in the show now.', said: lines(report), ...extra,
      });
    },
    refused(kind, name, error) {
      const kept = inShow.has(kind) ? inShow.get(kind) : `its own ${slots[kind].what}`;
      render(slots[kind].element, {
        state: 'refused', title: title(kind, name), outcome: `not taken; the show keeps ${kept}.`,
        said: lines(error),
      });
    },
    // What a drop held that is neither the picture nor the text taken from it; none hides it.
    others(said) {
      if (said.length === 0) {
        otherSlot.hidden = true;
        otherSlot.replaceChildren();
        return;
      }
      render(otherSlot, { state: 'refused', title: 'Not taken:', outcome: '', said });
    },
  };
}
