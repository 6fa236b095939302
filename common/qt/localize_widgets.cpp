#include "common/qt/localize_widgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <utility>
#include <vector>

namespace mv {
namespace {

std::string Std(const QString& s) { return s.toStdString(); }
QString Q(const std::string& s) { return QString::fromStdString(s); }
// A label shows "&" as an access key only when it has a buddy to give the
// focus to; without one the marks are dropped ("&&" stays a plain "&").
QString LabelText(const QLabel* label, const QString& text) {
  if (label->buddy() != nullptr) return text;
  QString plain;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) ++i;
    plain += text[i];
  }
  return plain;
}
std::string TagOf(const QObject* o) { return Std(o->property("tag").toString()); }
UiFont FontOf(const QFont& f) {
  return UiFont{Std(f.family()), f.pointSizeF(), f.bold(), f.italic(), f.underline(), f.strikeOut()};
}

// Each element remembers how to write its texts back to the widget it came
// from, so the rules can run on the plain description in between.
using WriteBack = std::function<void(const UiElement&)>;

struct Walk {
  std::vector<WriteBack> writers;
  // Every described widget and the index of its element among the root's
  // children (menu items sit between them).
  std::vector<std::pair<QWidget*, size_t>> controls;

  void AddMenuActions(const QList<QAction*>& actions, UiElement& parent) {
    for (QAction* action : actions) {
      if (action->isSeparator()) continue;
      UiElement item;
      item.kind = UiKind::kMenuItem;
      item.name = Std(action->objectName());
      item.caption = Std(action->text());
      const size_t index = parent.children.size();
      parent.children.push_back(item);
      writers.push_back([action, index, &parent](const UiElement&) {
        action->setText(Q(*parent.children[index].caption));
      });
      if (QMenu* menu = action->menu()) AddMenuActions(menu->actions(), parent);
    }
  }

  // Describes `widget` (not its children) into `e`; returns how to write back.
  WriteBack Describe(QWidget* widget, UiElement& e) {
    e.name = Std(widget->objectName());
    e.font = FontOf(widget->font());
    e.tag = TagOf(widget);
    if (!widget->toolTip().isEmpty()) e.tool_tip = Std(widget->toolTip());
    auto write_tip = [widget](const UiElement& el) {
      if (el.tool_tip) widget->setToolTip(Q(*el.tool_tip));
    };
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      e.kind = UiKind::kLabel;
      e.caption = Std(label->text());
      return [label, write_tip](const UiElement& el) {
        label->setText(LabelText(label, Q(*el.caption)));
        write_tip(el);
      };
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      e.kind = qobject_cast<QCheckBox*>(widget)      ? UiKind::kCheckBox
               : qobject_cast<QRadioButton*>(widget) ? UiKind::kOption
                                                     : UiKind::kButton;
      e.caption = Std(button->text());
      return [button, write_tip](const UiElement& el) { button->setText(Q(*el.caption)); write_tip(el); };
    }
    if (auto* group = qobject_cast<QGroupBox*>(widget)) {
      e.kind = UiKind::kFrame;
      e.caption = Std(group->title());
      return [group, write_tip](const UiElement& el) { group->setTitle(Q(*el.caption)); write_tip(el); };
    }
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      e.kind = UiKind::kTabStrip;
      for (int i = 0; i < tabs->count(); ++i) {
        e.tabs.push_back({Std(tabs->tabData(i).toString()), Std(tabs->tabText(i)), Std(tabs->tabToolTip(i))});
      }
      return [tabs](const UiElement& el) {
        for (int i = 0; i < tabs->count() && i < static_cast<int>(el.tabs.size()); ++i) {
          tabs->setTabText(i, Q(el.tabs[static_cast<size_t>(i)].caption));
          tabs->setTabToolTip(i, Q(el.tabs[static_cast<size_t>(i)].tool_tip));
        }
      };
    }
    if (auto* toolbar = qobject_cast<QToolBar*>(widget)) {
      e.kind = UiKind::kToolbar;
      QList<QAction*> actions;
      for (QAction* a : toolbar->actions()) {
        if (a->isSeparator()) continue;
        actions.push_back(a);
        e.buttons.push_back({Std(a->toolTip()), Std(a->statusTip())});
      }
      return [actions](const UiElement& el) {
        for (int i = 0; i < actions.size() && i < static_cast<int>(el.buttons.size()); ++i) {
          actions[i]->setToolTip(Q(el.buttons[static_cast<size_t>(i)].tool_tip));
          actions[i]->setStatusTip(Q(el.buttons[static_cast<size_t>(i)].description));
        }
      };
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) {
      QHeaderView* header = nullptr;
      if (auto* tree = qobject_cast<QTreeView*>(widget)) header = tree->header();
      if (auto* table = qobject_cast<QTableView*>(widget)) header = table->horizontalHeader();
      QAbstractItemModel* model = view->model();
      if (header && model) {
        e.kind = UiKind::kListView;
        for (int c = 0; c < model->columnCount(); ++c) {
          const std::string text = Std(model->headerData(c, Qt::Horizontal).toString());
          e.columns.push_back({text, text});
        }
        return [model, write_tip](const UiElement& el) {
          for (int c = 0; c < model->columnCount() && c < static_cast<int>(el.columns.size()); ++c) {
            model->setHeaderData(c, Qt::Horizontal, Q(el.columns[static_cast<size_t>(c)].text));
          }
          write_tip(el);
        };
      }
      e.kind = UiKind::kListBox;
      return write_tip;
    }
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QTextEdit*>(widget)) {
      e.kind = UiKind::kTextBox;
    } else if (qobject_cast<QComboBox*>(widget)) {
      e.kind = UiKind::kComboBox;
    }
    return write_tip;
  }

  void AddChildren(QWidget* parent, UiElement& root) {
    for (QObject* child : parent->children()) {
      auto* widget = qobject_cast<QWidget*>(child);
      if (!widget || widget->isWindow()) continue;
      if (auto* bar = qobject_cast<QMenuBar*>(widget)) {
        AddMenuActions(bar->actions(), root);
        continue;
      }
      root.children.emplace_back();
      const size_t index = root.children.size() - 1;
      controls.emplace_back(widget, index);
      WriteBack write = Describe(widget, root.children[index]);
      writers.push_back([write, index, &root](const UiElement&) { write(root.children[index]); });
      // Composite widgets build their insides themselves; those carry no ids.
      const bool composite = qobject_cast<QToolBar*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
                             qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractButton*>(widget) ||
                             qobject_cast<QLineEdit*>(widget) || qobject_cast<QTabBar*>(widget);
      if (!composite) AddChildren(widget, root);
    }
  }
};

void Localize(QWidget* window, const StringTable& table, int lang_offset, bool page) {
  UiElement root;
  root.kind = UiKind::kWindow;
  root.name = Std(window->objectName());
  root.tag = TagOf(window);
  root.caption = Std(window->windowTitle());
  const QFont font = window->font();
  root.font = FontOf(font);
  const UiFont authored = *root.font;
  Walk walk;
  walk.AddChildren(window, root);
  if (page) {
    LocalizePage(root, table, lang_offset);
  } else {
    LocalizeForm(root, table, lang_offset);
  }
  window->setWindowTitle(Q(*root.caption));
  if (root.font && *root.font != authored) {
    QFont changed = font;
    changed.setFamily(Q(root.font->name));
    if (root.font->size > 0) changed.setPointSizeF(root.font->size);
    window->setFont(changed);
  }
  for (const WriteBack& write : walk.writers) write(root);
  // The rules gave every control the window's font, also one authored with a
  // font of its own, which Qt's font propagation alone would leave as it was.
  // The window's QFont is set whole so that no attribute the description
  // lacks (weight, pixel size) is lost. A window that wants a control to keep
  // a font of its own sets it again after localisation.
  if (root.font) {
    const QFont window_font = window->font();
    for (const auto& [control, index] : walk.controls) {
      if (root.children[index].font) control->setFont(window_font);
    }
  }
}

}  // namespace

void LocalizeForm(QWidget* window, const StringTable& table, int lang_offset) {
  Localize(window, table, lang_offset, false);
}

void LocalizePage(QWidget* page, const StringTable& table, int lang_offset) {
  Localize(page, table, lang_offset, true);
}

void SetFormIcon(QWidget* window, const char* icon_name) {
  const QString name = QString::fromLatin1(icon_name);
  QColor colour;
  if (name == "BBB") {
    colour = QColor(0x1f, 0x5f, 0xa8);
  } else if (name == "AAA") {
    colour = QColor(0x2e, 0x8b, 0x57);
  } else {
    return;
  }
  // The edition icon: a bridge symbol on the edition's colour.
  QPixmap pixmap(32, 32);
  pixmap.fill(colour);
  QPainter painter(&pixmap);
  painter.setPen(QPen(Qt::white, 3));
  painter.drawLine(4, 16, 28, 16);
  painter.drawLine(16, 4, 16, 28);
  painter.drawEllipse(QPoint(16, 16), 9, 9);
  window->setWindowIcon(QIcon(pixmap));
}

}  // namespace mv
