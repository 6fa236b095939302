/*
 * Lets the user pick and order the channels of a VX_Trips control in two list boxes. The
 * constructor builds and localises the widgets, loads the model from the owner's server and fills
 * the lists through Show. From then on the model holds the truth: each of the four middle buttons
 * goes through Run, which copies the selection into the model, applies one model step and refills
 * both lists. The owner's channels stay untouched until OK, when Accept passes the chosen ids to
 * SetChannels in list order; Cancel just closes.
 */
#include "trips_control/widgets/select_channels_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/qt/localize_widgets.h"
#include "platform/hresult.h"
#include "resources/strings/limtrak_strings.h"
#include "trips_control/vx_trips.h"

namespace mv {
namespace {

constexpr int kTitleTextId = 1000;     // "Channel Selection"
constexpr int kNoServerTextId = 1094;  // "Data server not available!"

// Text `id` of the trips control's table at `lang_offset`, or `english`.
QString LimtrakText(int id, int lang_offset, const char* english) {
  // Each language has its own block of ids in one table, so with an offset of 2000, say, text 1094
  // is looked up as 3094.
  const std::optional<std::string_view> text = LoadResString(LimtrakStringTable(), id + lang_offset);
  return text ? QString::fromUtf8(text->data(), static_cast<qsizetype>(text->size()))
              : QString(english);
}

QPushButton* Button(const char* text, const char* tag) {
  auto* button = new QPushButton(text);
  button->setProperty("tag", tag);
  return button;
}

QLabel* Label(const char* text, const char* tag) {
  auto* label = new QLabel(text);
  label->setProperty("tag", tag);
  return label;
}

}  // namespace

// The widgets are created without a parent; adding them to layouts that end up in the dialog's
// grid makes the dialog own them. That has to be done before LocalizePage walks the dialog.
SelectChannelsDialog::SelectChannelsDialog(VX_Trips* owner, QWidget* parent)
    : QDialog(parent), owner_(owner) {
  setWindowTitle("Channel Selection");
  all_ = new QListWidget;
  selected_ = new QListWidget;
  for (QListWidget* list : {all_, selected_}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
  }
  QLabel* all_label = Label("Available Channels:", "1001");
  QLabel* selected_label = Label("Selected Channels:", "1002");
  all_label->setBuddy(all_);
  selected_label->setBuddy(selected_);
  select_ = Button(">> Select >>", "1003");
  remove_ = Button("<< Remove <<", "1004");
  up_ = Button("Move Up", "1131");
  down_ = Button("Move Down", "1132");
  ok_ = Button("OK", "1005");
  cancel_ = Button("Cancel", "1006");

  auto* column = new QVBoxLayout;
  column->addStretch();
  for (QPushButton* b : {select_, remove_, up_, down_}) column->addWidget(b);
  column->addStretch();
  auto* grid = new QGridLayout(this);
  grid->addWidget(all_label, 0, 0);
  grid->addWidget(selected_label, 0, 2);
  grid->addWidget(all_, 1, 0);
  grid->addLayout(column, 1, 1);
  grid->addWidget(selected_, 1, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  grid->addLayout(buttons, 2, 0, 1, 3);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);

  connect(select_, &QPushButton::clicked, this, [this] { Run(&SelectChannelsModel::Select); });
  connect(remove_, &QPushButton::clicked, this, [this] { Run(&SelectChannelsModel::Remove); });
  connect(up_, &QPushButton::clicked, this, [this] { Run(&SelectChannelsModel::MoveUp); });
  connect(down_, &QPushButton::clicked, this, [this] { Run(&SelectChannelsModel::MoveDown); });
  connect(ok_, &QPushButton::clicked, this, &SelectChannelsDialog::Accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  LocalizePage(this, LimtrakStringTable(), owner_->LanguageOffset());
  // The caption carries no id; it takes the title text of the table.
  setWindowTitle(LimtrakText(kTitleTextId, owner_->LanguageOffset(), "Channel Selection"));
  // A failed load is reported but does not stop the dialog from opening; Show then displays
  // whatever the model holds.
  if (FAILED(model_.Load(owner_->Server(), *owner_))) {
    QMessageBox::warning(this, "Limtrak", LimtrakText(kNoServerTextId, owner_->LanguageOffset(),
                                                     "Data server not available!"));
  }
  Show();
}

void SelectChannelsDialog::Run(void (SelectChannelsModel::*step)()) {
  // Row i of a list is entry i of the model's vector, because Show filled it in that order. The
  // selection has to be copied before the step, which works on the model alone.
  for (int i = 0; i < all_->count(); ++i) {
    model_.available()[static_cast<size_t>(i)].selected = all_->item(i)->isSelected();
  }
  for (int i = 0; i < selected_->count(); ++i) {
    model_.chosen()[static_cast<size_t>(i)].selected = selected_->item(i)->isSelected();
  }
  (model_.*step)();
  Show();
}

void SelectChannelsDialog::Show() {
  auto fill = [](QListWidget* list, const std::vector<SelectChannelsModel::Line>& lines) {
    list->clear();
    for (const auto& line : lines) {
      // Passing the list to the constructor inserts the item at once. setSelected needs that,
      // since an item outside a list has no selection to set.
      auto* item = new QListWidgetItem(QString::fromStdString(line.text), list);
      item->setData(Qt::UserRole, line.id);
      item->setSelected(line.selected);
    }
  };
  fill(all_, model_.available());
  fill(selected_, model_.chosen());
}

void SelectChannelsDialog::Accept() {
  const std::vector<int32_t> ids = model_.ChosenIds();
  // After a failure the user gets the warning and the dialog still closes as accepted.
  if (FAILED(owner_->SetChannels(static_cast<int32_t>(ids.size()), ids))) {
    QMessageBox::warning(
        this, "Limtrak",
        LimtrakText(kNoServerTextId, owner_->LanguageOffset(), "Data server not available!"));
  }
  accept();
}

}  // namespace mv
