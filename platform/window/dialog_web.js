// The page side of web dialogs (dialog_web.cpp): the dialog drawn as the page's own form, each
// control at its template position. Clicks go back to the program as it waits in its loop.
mergeInto(LibraryManager.library, {
  web_dialog_create: function (title, width, height) {
    var frame = document.createElement('div');
    frame.className = 'dialog';
    frame.setAttribute('role', 'dialog');
    var caption = document.createElement('div');
    caption.className = 'dialog-title';
    caption.textContent = UTF8ToString(title);
    frame.setAttribute('aria-label', caption.textContent);
    var body = document.createElement('div');
    body.className = 'dialog-body';
    body.style.width = width + 'px';
    body.style.height = height + 'px';
    frame.appendChild(caption);
    frame.appendChild(body);
    frame.hidden = true;
    document.getElementById('setup').appendChild(frame);
    Module.webDialog = { frame: frame, body: body, controls: [] };
  },

  // kind: 0 group box, 1 push button, 2 auto check box, 3 auto radio button (group names the
  // radio group). Positions and sizes in pixels of the dialog's client area.
  web_dialog_add_control: function (index, kind, text, x, y, width, height, group, tabStop) {
    var dialog = Module.webDialog;
    var label = UTF8ToString(text);
    var element, input = null;
    if (kind === 0) {
      element = document.createElement('fieldset');
      var legend = document.createElement('legend');
      legend.textContent = label;
      element.appendChild(legend);
    } else if (kind === 1) {
      element = document.createElement('button');
      element.type = 'button';
      element.textContent = label;
      input = element;
    } else {
      element = document.createElement('label');
      input = document.createElement('input');
      input.type = kind === 2 ? 'checkbox' : 'radio';
      if (kind === 3) input.name = 'group' + group;
      element.appendChild(input);
      element.appendChild(document.createTextNode(label));
    }
    element.className = 'control kind-' + kind;
    // A window size larger than this screen can show: the page's style may leave it out.
    var size = /^(\d+)x(\d+)$/.exec(label);
    var ratio = window.devicePixelRatio || 1;
    var screenWidth = Math.max(screen.width, window.innerWidth) * ratio;
    var screenHeight = Math.max(screen.height, window.innerHeight) * ratio;
    if (size && (+size[1] > screenWidth || +size[2] > screenHeight)) {
      element.classList.add('beyond-screen');
    }
    element.style.left = x + 'px';
    element.style.top = y + 'px';
    element.style.width = width + 'px';
    element.style.height = height + 'px';
    if (input) {
      input.dataset.tabStop = tabStop ? '1' : '';
      input.addEventListener('click', function () {
        var checked = input.type === 'button' || input.type === 'submit' ? 1 : input.checked;
        Module._web_dialog_control_clicked(index, checked ? 1 : 0);
      });
    }
    dialog.body.appendChild(element);
    dialog.controls[index] = input;
  },

  web_dialog_set_check: function (index, checked) {
    var input = Module.webDialog && Module.webDialog.controls[index];
    if (input && input.type !== 'button') input.checked = !!checked;
  },

  web_dialog_show: function (focusFirstTabStop) {
    var dialog = Module.webDialog;
    dialog.frame.hidden = false;
    if (!focusFirstTabStop) return;
    for (var i = 0; i < dialog.controls.length; ++i) {
      var input = dialog.controls[i];
      if (input && input.dataset.tabStop) {
        input.focus();
        return;
      }
    }
  },

  web_dialog_remove: function () {
    var dialog = Module.webDialog;
    if (!dialog) return;
    dialog.frame.remove();
    Module.webDialog = null;
  },
});
