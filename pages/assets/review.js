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
