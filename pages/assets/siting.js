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
