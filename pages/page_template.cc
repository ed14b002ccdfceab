// The style and scripts of the review and siting pages (page_template.h).
//
// Kept as plain CSS and JavaScript in raw strings so that they read and diff
// as such. The scripts take their data from the page's JSON element and write
// every text with textContent, never as markup.
#include "pages/page_template.h"

namespace zel_api {

// The nth-child rules count columns, so they depend on the order of COLUMNS in kReviewScript: the
// fourth is the label, and the eleven print widths add up to 100 % (9+7+14+15+8+9+7+9+6+6+10). A
// column added there needs a width here. The narrow-screen and print blocks stand after the rules
// they override, since at equal specificity the later rule wins. The offscreen class moves the
// copy area out of view instead of using display: none, because a text area that is not displayed
// cannot be selected for copying. Headings stick within their scroll box, and print makes them
// static.
const char* const kPageStyle = R"css(
:root { color-scheme: light; --ink: #1d2430; --muted: #5b6575; --line: #d8dde5;
        --band: #f4f6f9; --accent: #2f5d9b; --up: #b5481f; --down: #2f7d4f; }
* { box-sizing: border-box; }
body { margin: 0; font: 14px/1.45 system-ui, -apple-system, "Segoe UI", sans-serif;
       color: var(--ink); background: #fff; }
header.page { padding: 16px 24px 8px; border-bottom: 1px solid var(--line); background: var(--band); }
h1 { font-size: 20px; margin: 0 0 8px; }
h2 { font-size: 16px; margin: 24px 0 6px; }
h2 .count { font-weight: normal; color: var(--muted); font-size: 13px; margin-left: 8px; }
main { padding: 8px 24px 40px; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: 2px 16px; margin: 0; }
dl.facts dt { color: var(--muted); }
dl.facts dd { margin: 0; }
.unknown { color: var(--muted); font-style: italic; }
p.dry-run { margin: 0 0 10px; padding: 8px 12px; border: 2px solid var(--up); color: var(--up);
            background: #fff; font-weight: bold; }
ul.warnings { margin: 4px 0 0; padding-left: 20px; }
ul.warnings li { color: var(--up); }
.controls { position: sticky; top: 0; z-index: 2; display: flex; flex-wrap: wrap; gap: 8px 18px;
            align-items: center; padding: 10px 24px; background: #fff;
            border-bottom: 1px solid var(--line); }
.controls label.search { display: flex; align-items: center; gap: 6px; flex: 0 1 28em;
                         min-width: 0; }
.controls label.search input { flex: 1 1 auto; min-width: 0; }
.controls input[type=number] { width: 6em; }
.controls input, .controls select { font: inherit; padding: 3px 6px; max-width: 100%; }
#shown { color: var(--muted); margin-left: auto; }
.glance { padding: 8px 24px 0; }
.note { color: var(--muted); font-size: 13px; margin: 4px 0; }
dl.facts dd, h1, figcaption { overflow-wrap: anywhere; }
/* A wide table scrolls in its own box, never the page; nothing in it wraps
   inside a word, so codes and numbers stay whole. */
.scroll { overflow: auto; max-width: 100%; }
section.card .scroll { max-height: 75vh; border: 1px solid var(--line); }
table { border-collapse: collapse; width: 100%; font-variant-numeric: tabular-nums; }
th, td { text-align: left; padding: 3px 8px; border-bottom: 1px solid var(--line);
         vertical-align: top; }
td.num, th.num { text-align: right; white-space: nowrap; }
section.card table { min-width: 62em; }
section.card td:nth-child(4) { min-width: 12em; }
section.card td.whole { white-space: nowrap; }
#money-by-card table { width: auto; min-width: 100%; }
#money-by-card th[scope=row] { font-weight: normal; min-width: 7em; }
thead th { background: var(--band); position: sticky; top: 0; z-index: 1; white-space: nowrap; }
.card-head { display: flex; flex-wrap: wrap; align-items: baseline; gap: 4px 12px; }
.card-head h2 { margin-right: auto; }
button.copy { font: inherit; font-size: 13px; padding: 2px 10px; }
.copied { color: var(--muted); font-size: 13px; }
.offscreen { position: fixed; top: 0; left: -10000px; width: 1px; height: 1px; }
th button { font: inherit; font-weight: 600; border: 0; background: none; padding: 0;
            cursor: pointer; color: inherit; white-space: nowrap; }
th button::after { content: " \2195"; color: var(--muted); font-weight: normal; }
th[aria-sort=ascending] button::after { content: " \2191"; color: var(--ink); }
th[aria-sort=descending] button::after { content: " \2193"; color: var(--ink); }
button:focus-visible, input:focus-visible, select:focus-visible { outline: 2px solid var(--accent);
                                                                  outline-offset: 1px; }
tr.added td { background: #eef7f0; }
tr.removed td { background: #fbeeee; }
tr.removed td.value { text-decoration: line-through; text-decoration-color: #c99; }
tr.present td { background: #fff3c4; font-weight: 600; }
.badge { display: inline-block; font-size: 11px; padding: 0 5px; margin-left: 6px;
         border-radius: 3px; color: #fff; }
.badge.added { background: var(--down); }
.badge.removed { background: var(--up); }
td.up { color: var(--up); }
td.down { color: var(--down); }
button.more { margin: 6px 0; font: inherit; padding: 3px 10px; }
figure { margin: 12px 0; overflow-x: auto; }
figcaption { color: var(--muted); font-size: 13px; }
/* The chart of the largest changes: label, bar, value; the label goes above
   its bar where the screen is narrow. */
#chart { overflow: visible; }
ol.bars { list-style: none; margin: 0 0 6px; padding: 0; max-width: 72em; }
li.bar { display: grid; grid-template-columns: minmax(0, 26em) minmax(4em, 1fr) 5.5em;
         gap: 1px 10px; align-items: center; padding: 2px 0; }
li.bar .name { text-align: right; overflow-wrap: anywhere; font-size: 13px; }
li.bar .track { height: 14px; border-left: 1px solid #333; }
li.bar .fill, td.share .fill { display: block; height: 100%; background: var(--up); }
li.bar.down .fill { background: var(--down); }
li.bar .value { white-space: nowrap; font-variant-numeric: tabular-nums; }
/* The money change per card: a bar either side of the middle line. */
td.share { white-space: nowrap; }
td.share .split { display: inline-block; position: relative; width: 7em; height: 12px;
                  vertical-align: middle; margin-right: 8px;
                  background: linear-gradient(#333, #333) center / 1px 100% no-repeat; }
td.share .fill { position: absolute; top: 0; }
td.share.up .fill { left: 50%; }
td.share.down .fill { right: 50%; background: var(--down); }
@media (max-width: 600px) {
  header.page, .glance, main { padding-left: 12px; padding-right: 12px; }
  .controls { position: static; padding: 8px 12px; }
  #shown { margin-left: 0; }
  dl.facts { grid-template-columns: 1fr; }
  dl.facts dd { margin-bottom: 4px; }
  li.bar { grid-template-columns: minmax(4em, 1fr) 5.5em; }
  li.bar .name { grid-column: 1 / -1; text-align: left; }
}
/* On paper: every card with all its rows (the script renders them before
   printing), no controls, tables at the page's width. */
@media print {
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
  body { font-size: 10pt; }
  .controls, button, .keys, .copied, noscript { display: none !important; }
  header.page { background: none; padding: 0 0 6px; }
  .glance, main { padding: 0; }
  .scroll, section.card .scroll { overflow: visible; max-height: none; border: 0; }
  body, section.card table { font-size: 8.5pt; }
  /* Columns of set widths, so that a word breaks only where it cannot fit. */
  section.card table { min-width: 0; table-layout: fixed; }
  section.card td, section.card td.whole { overflow-wrap: break-word; white-space: normal; }
  section.card td:nth-child(4) { min-width: 0; }
  section.card th, section.card td { padding: 2px 4px; }
  section.card th:nth-child(1) { width: 9%; }   section.card th:nth-child(2) { width: 7%; }
  section.card th:nth-child(3) { width: 14%; }  section.card th:nth-child(4) { width: 15%; }
  section.card th:nth-child(5) { width: 8%; }   section.card th:nth-child(6) { width: 9%; }
  section.card th:nth-child(7) { width: 7%; }   section.card th:nth-child(8) { width: 9%; }
  section.card th:nth-child(9), section.card th:nth-child(10) { width: 6%; }
  section.card th:nth-child(11) { width: 10%; }
  section.card th, section.card th button { white-space: normal; }
  thead th { position: static; }
  thead { display: table-header-group; }
  tr, li.bar { break-inside: avoid; }
  h2 { break-after: avoid; }
}
td ul { margin: 0; padding-left: 16px; }
kbd { border: 1px solid var(--line); border-radius: 3px; padding: 0 4px; font-size: 12px; }
)css";

// Each card's section keeps indices into rows: all, matched (after filter and sort) and rendered
// (how many are drawn). apply rebuilds matched and draws 100 rows: of 250 matches, the button
// offers 100 more (150 not shown), then 50. Copying takes every match, drawn or not. Every search
// word must occur in a row. A percentage of 5 keeps changes of at least 0.05 either way, and
// changes from 0, whose relative change is null. Printing replaces matched with all rows; the
// printing flag lets afterPrint restore the filtered view once, though two events may call it. The
// ready mark is set last, after the first drawing.
const char* const kReviewScript = R"js(
(function () {
  'use strict';
  var data = JSON.parse(document.getElementById('review-data').textContent);
  var PAGE = 100;  // rows a section adds at a time
  // Row: [card, set, entry, field, before, after, units before, units after,
  //       entry change (0 kept, 1 added, 2 removed), comparable (0/1), relative change or
  //       null, label, kind, before in the new currency or '', the changes file's CSV line]
  var rows = data.rows;
  var COLUMNS = [
    {at: 1, name: 'Set'}, {at: 2, name: 'Entry'}, {at: 3, name: 'Field'},
    {at: 11, name: 'Label'}, {at: 12, name: 'Kind'},
    {at: 4, name: 'Before', value: true}, {at: 13, name: 'Before, new currency', value: true},
    {at: 5, name: 'After', value: true},
    {at: 6, name: 'Units before'}, {at: 7, name: 'Units after'},
    {at: 10, name: 'Change', relative: true}
  ];
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
  var NUMBER = /^\s*[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?\s*$/;
  var haystack = new Array(rows.length);
  var numbers = [new Float64Array(rows.length), new Float64Array(rows.length)];
  for (var i = 0; i < rows.length; i++) {
    var r = rows[i];
    haystack[i] = (data.cards[r[0]] + '\u0001' + r.slice(1, 8).join('\u0001') + '\u0001' +
                   r[11]).toLowerCase();
    // Each side on its own: a number that came or went sorts among the numbers.
    numbers[0][i] = NUMBER.test(r[4]) ? Number(r[4]) : NaN;
    numbers[1][i] = NUMBER.test(r[5]) ? Number(r[5]) : NaN;
  }

  var search = document.getElementById('search');
  var cardFilter = document.getElementById('card');
  var onlyNumbers = document.getElementById('numbers');
  var percent = document.getElementById('percent');
  var shown = document.getElementById('shown');
  var sectionsHost = document.getElementById('sections');
  var sort = {at: null, direction: 1};

  data.cards.forEach(function (name, index) {
    var option = document.createElement('option');
    option.value = String(index);
    option.textContent = name;
    cardFilter.appendChild(option);
  });

  function relativeText(r) {
    if (!r[9]) return '';
    if (r[10] === null) return 'from 0';
    var pct = r[10] * 100;
    return (pct > 0 ? '+' : pct < 0 ? '\u2212' : '') + Math.abs(pct).toFixed(1) + ' %';
  }

  function cell(tr, text, className) {
    var td = document.createElement('td');
    td.textContent = text;
    if (className) td.className = className;
    // A code, number or date is one word: it breaks nowhere, not even at a hyphen.
    if (!/\s/.test(text)) td.classList.add('whole');
    tr.appendChild(td);
    return td;
  }

  function rowElement(index) {
    var r = rows[index];
    var tr = document.createElement('tr');
    if (r[8]) tr.className = r[8] === 1 ? 'added' : 'removed';
    cell(tr, r[1]);
    var entry = cell(tr, r[2]);
    if (r[8]) {
      var badge = document.createElement('span');
      badge.className = 'badge ' + tr.className;
      badge.textContent = r[8] === 1 ? 'added entry' : 'removed entry';
      entry.appendChild(badge);
    }
    cell(tr, r[3]);
    cell(tr, r[11]);
    cell(tr, r[12]);
    cell(tr, r[4], r[9] ? 'value num' : 'value');
    cell(tr, r[13], 'num');
    cell(tr, r[5], r[9] ? 'num' : '');
    cell(tr, r[6]);
    cell(tr, r[7]);
    var change = r[9] ? (r[10] === null || r[10] > 0 ? 'num up' : r[10] < 0 ? 'num down' : 'num') : 'num';
    cell(tr, relativeText(r), change);
    return tr;
  }

  var sections = data.cards.map(function (name, index) {
    var section = document.createElement('section');
    section.className = 'card';
    section.dataset.card = name;
    section.setAttribute('aria-labelledby', 'card-' + index);
    var heading = document.createElement('h2');
    heading.id = 'card-' + index;
    heading.textContent = name;
    var count = document.createElement('span');
    count.className = 'count';
    heading.appendChild(count);
    var copy = document.createElement('button');
    copy.type = 'button';
    copy.className = 'copy';
    copy.textContent = 'Copy as CSV';
    var copied = document.createElement('span');
    copied.className = 'copied';
    copied.setAttribute('role', 'status');
    var head = document.createElement('div');
    head.className = 'card-head';
    head.append(heading, copy, copied);
    var table = document.createElement('table');
    var headings = table.createTHead().insertRow();
    COLUMNS.forEach(function (column) {
      var th = document.createElement('th');
      th.scope = 'col';
      th.dataset.at = String(column.at);
      th.setAttribute('aria-sort', 'none');
      if (column.value || column.relative) th.className = 'num';
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = column.name;
      button.addEventListener('click', function () { sortBy(column.at); });
      th.appendChild(button);
      headings.appendChild(th);
    });
    var body = document.createElement('tbody');
    table.appendChild(body);
    var box = document.createElement('div');
    box.className = 'scroll';
    box.appendChild(table);
    var more = document.createElement('button');
    more.type = 'button';
    more.className = 'more';
    more.hidden = true;
    section.append(head, box, more);
    sectionsHost.appendChild(section);
    var state = {element: section, count: count, body: body, more: more, all: [], matched: [],
                 rendered: 0};
    more.addEventListener('click', function () { renderMore(state); more.focus(); });
    copy.addEventListener('click', function () {
      var n = state.matched.length;
      copyText(csvOf(state.matched)).then(function () {
        copied.textContent = 'Copied ' + n + (n === 1 ? ' row' : ' rows');
      }, function () {
        copied.textContent = 'The browser did not allow copying';
      });
    });
    return state;
  });
  for (var k = 0; k < rows.length; k++) sections[rows[k][0]].all.push(k);

  function compare(a, b) {
    var at = sort.at, ra = rows[a], rb = rows[b];
    if (at === 10) {
      var x = ra[9] ? (ra[10] === null ? Infinity : ra[10]) : NaN;
      var y = rb[9] ? (rb[10] === null ? Infinity : rb[10]) : NaN;
      if (isNaN(x) || isNaN(y)) return isNaN(x) - isNaN(y);  // texts last either way
      return x === y ? 0 : (x < y ? -1 : 1) * sort.direction;
    }
    if (at === 4 || at === 5) {
      var side = numbers[at - 4], p = side[a], q = side[b];
      if (!isNaN(p) && !isNaN(q)) return p === q ? 0 : (p < q ? -1 : 1) * sort.direction;
      if (!isNaN(p) || !isNaN(q)) return (isNaN(p) - isNaN(q)) * sort.direction;
    }
    return collator.compare(ra[at], rb[at]) * sort.direction;
  }

  // The rows as the changes file writes them, under its heading line.
  function csvOf(indices) {
    return data.csv_heading + indices.map(function (i) { return rows[i][14]; }).join('');
  }

  // The clipboard where the browser offers it, else the older copy command
  // on a hidden text area.
  function copyText(text) {
    function byCommand() {
      var area = document.createElement('textarea');
      area.className = 'offscreen';
      area.readOnly = true;
      area.value = text;
      document.body.appendChild(area);
      area.select();
      var done = false;
      try { done = document.execCommand('copy'); } catch (e) { done = false; }
      area.remove();
      if (!done) throw new Error('copy refused');
    }
    if (navigator.clipboard && window.isSecureContext) {
      return navigator.clipboard.writeText(text).catch(byCommand);
    }
    return new Promise(function (resolve) { byCommand(); resolve(); });
  }

  function renderMore(state) {
    var end = Math.min(state.rendered + PAGE, state.matched.length);
    var fragment = document.createDocumentFragment();
    for (var n = state.rendered; n < end; n++) fragment.appendChild(rowElement(state.matched[n]));
    state.body.appendChild(fragment);
    state.rendered = end;
    var left = state.matched.length - end;
    state.more.hidden = left === 0;
    state.more.textContent = 'Show ' + Math.min(PAGE, left) + ' more (' + left + ' not shown)';
  }

  function apply() {
    var terms = search.value.toLowerCase().split(/\s+/).filter(Boolean);
    var card = cardFilter.value === '' ? -1 : Number(cardFilter.value);
    var numeric = onlyNumbers.checked;
    var least = parseFloat(percent.value);
    var bound = isNaN(least) ? -1 : least / 100;
    var total = 0, cards = 0;
    sections.forEach(function (state, index) {
      var matched = [];
      if (card < 0 || card === index) {
        matched = state.all.filter(function (i) {
          var r = rows[i];
          if ((numeric || bound >= 0) && !r[9]) return false;
          if (bound >= 0 && r[10] !== null && Math.abs(r[10]) < bound) return false;
          var text = haystack[i];
          for (var t = 0; t < terms.length; t++) if (text.indexOf(terms[t]) < 0) return false;
          return true;
        });
      }
      if (sort.at !== null) matched.sort(compare);
      state.matched = matched;
      state.rendered = 0;
      state.body.textContent = '';
      state.element.hidden = matched.length === 0;
      state.count.textContent = matched.length === state.all.length
          ? state.all.length + (state.all.length === 1 ? ' value' : ' values')
          : matched.length + ' of ' + state.all.length + ' values';
      renderMore(state);
      total += matched.length;
      if (matched.length) cards++;
    });
    shown.textContent = 'Showing ' + total + ' of ' + rows.length + ' changed values in ' + cards +
        (cards === 1 ? ' card' : ' cards');
    document.body.dataset.shown = String(total);
  }

  function sortBy(at) {
    sort.direction = sort.at === at ? -sort.direction : 1;
    sort.at = at;
    document.querySelectorAll('th[data-at]').forEach(function (th) {
      th.setAttribute('aria-sort', Number(th.dataset.at) !== at ? 'none'
          : sort.direction > 0 ? 'ascending' : 'descending');
    });
    apply();
  }

  var pending = 0;
  search.addEventListener('input', function () {
    clearTimeout(pending);
    pending = setTimeout(apply, 120);
  });
  search.addEventListener('keydown', function (event) {
    if (event.key === 'Escape') { search.value = ''; apply(); }
    if (event.key === 'Enter') { clearTimeout(pending); apply(); }
  });
  [cardFilter, onlyNumbers].forEach(function (control) {
    control.addEventListener('change', apply);
  });
  percent.addEventListener('input', apply);
  document.addEventListener('keydown', function (event) {
    var typing = /^(INPUT|SELECT|TEXTAREA)$/.test(document.activeElement.tagName);
    if (event.key === '/' && !typing) { event.preventDefault(); search.focus(); }
  });
  // Paper holds every card with every row, whatever the filters show; the
  // screen is drawn again as it was after printing.
  function renderAll() {
    sections.forEach(function (state) {
      var all = state.all.slice();
      if (sort.at !== null) all.sort(compare);
      state.matched = all;
      state.rendered = 0;
      state.body.textContent = '';
      state.element.hidden = false;
      state.count.textContent = all.length + (all.length === 1 ? ' value' : ' values');
      renderMore(state);
      while (state.rendered < all.length) renderMore(state);
    });
    document.body.dataset.printing = 'true';
  }
  function afterPrint() {
    if (document.body.dataset.printing !== 'true') return;
    delete document.body.dataset.printing;
    apply();
  }
  window.addEventListener('beforeprint', renderAll);
  window.addEventListener('afterprint', afterPrint);
  var printMedia = window.matchMedia('print');
  if (printMedia.addEventListener) {
    printMedia.addEventListener('change', function (event) {
      if (event.matches) renderAll(); else afterPrint();
    });
  }
  apply();
  document.body.dataset.ready = 'true';
})();
)js";

// Draws one row for each location and rebuilds the whole table body at each sort. The first sort
// column is the one whose sort name equals study.sort, else the name; clicking the current heading
// reverses it, another heading starts ascending. Missing values are compared before the direction
// is applied, so they stay last both ways: null, 2, 5 sorted descending gives 5, 2, null. Equal
// values fall back to the name, ascending in either direction. slice copies the list, since sort
// would reorder study.locations itself. A column with digits must hold a number or null, which is
// shown as n/a; warnings must be a list and cannot be sorted.
const char* const kSitingScript = R"js(
(function () {
  'use strict';
  var study = JSON.parse(document.getElementById('siting-data').textContent);
  var COLUMNS = [
    // sort: the name that `zel compare --sort` gives the column.
    {key: 'name', name: 'Location', sort: 'name'}, {key: 'code', name: 'Code', sort: 'code'},
    {key: 'currency', name: 'Currency', sort: 'currency'},
    {key: 'frequency', name: 'Hz', sort: 'frequency'},
    {key: 'wire_sizes', name: 'Wires', sort: 'wire'},
    {key: 'money_multiplier', name: 'Money', digits: 6, sort: 'money'},
    {key: 'manhour_multiplier', name: 'Man-hours', digits: 6, sort: 'manhours'},
    {key: 'productivity_multiplier', name: 'Productivity', digits: 6, sort: 'productivity'},
    {key: 'engr_exchange_rate', name: 'Engr rate', digits: 6, sort: 'engr-rate'},
    {key: 'labour_index', name: 'Labour idx', digits: 2, sort: 'labour'},
    {key: 'bulk_index', name: 'Bulk idx', digits: 2, sort: 'bulk'},
    {key: 'project_factor', name: 'Project', digits: 6, sort: 'project'},
    {key: 'warnings', name: 'Warnings'}
  ];
  var collator = new Intl.Collator(undefined, {numeric: true, sensitivity: 'base'});
  var table = document.getElementById('study');
  var head = table.createTHead().insertRow();
  var body = table.createTBody();
  var initial = COLUMNS.filter(function (column) { return column.sort === study.sort; })[0];
  var sort = {key: initial ? initial.key : 'name', direction: 1};

  COLUMNS.forEach(function (column) {
    var th = document.createElement('th');
    th.scope = 'col';
    th.dataset.key = column.key;
    if (column.digits) th.className = 'num';
    if (column.key === 'warnings') {
      th.textContent = column.name;
    } else {
      var button = document.createElement('button');
      button.type = 'button';
      button.textContent = column.name;
      button.addEventListener('click', function () {
        sort.direction = sort.key === column.key ? -sort.direction : 1;
        sort.key = column.key;
        render();
      });
      th.appendChild(button);
    }
    head.appendChild(th);
  });

  function compare(a, b) {
    var x = a[sort.key], y = b[sort.key];
    if (x === null || y === null) return (x === null) - (y === null);  // missing values last
    var order = typeof x === 'number' ? (x === y ? 0 : x < y ? -1 : 1) : collator.compare(x, y);
    return order * sort.direction || collator.compare(a.name, b.name);
  }

  function render() {
    head.querySelectorAll('th').forEach(function (th) {
      if (th.dataset.key === 'warnings') return;
      th.setAttribute('aria-sort', th.dataset.key !== sort.key ? 'none'
          : sort.direction > 0 ? 'ascending' : 'descending');
    });
    var fragment = document.createDocumentFragment();
    study.locations.slice().sort(compare).forEach(function (location) {
      var tr = document.createElement('tr');
      if (location.present) tr.className = 'present';
      COLUMNS.forEach(function (column) {
        var td = document.createElement('td');
        var value = location[column.key];
        if (column.key === 'warnings') {
          if (value.length) {
            var list = document.createElement('ul');
            value.forEach(function (text) {
              var item = document.createElement('li');
              item.textContent = text;
              list.appendChild(item);
            });
            td.appendChild(list);
          }
        } else if (column.digits) {
          td.className = 'num';
          td.textContent = value === null ? 'n/a' : value.toFixed(column.digits);
        } else {
          td.textContent = value + (column.key === 'name' && location.present ? ' (present)' : '');
        }
        tr.appendChild(td);
      });
      fragment.appendChild(tr);
    });
    body.textContent = '';
    body.appendChild(fragment);
    document.getElementById('shown').textContent = study.locations.length + ' locations';
  }
  render();
  document.body.dataset.ready = 'true';
})();
)js";

}  // namespace zel_api
