#include "dlineedit.h"

#include "share/alldata.h"
#include "share/debugpos.h"
#include "stylesheet.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QWheelEvent>

namespace {

const QMargins UnitMargins(10, 0, 10, 0);
// The main window's warning red; the edit's own sheet beats every sheet it inherits.
const QString RefusedStyle = QStringLiteral("QLineEdit{color: rgb(220, 0, 0);}");

QString withoutLast(QString text, int count)
{
    text.chop(count);
    return text;
}

} // namespace

DLineEdit::DLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , unitButton(new QPushButton(this))
{
    unitButton->setStyleSheet(QStringLiteral("QPushButton{border-style:solid;color: rgba(77, 155, 213, 1);}"));
    unitButton->setFlat(true);
    auto *unitLayout = new QHBoxLayout(this);
    unitLayout->addStretch();
    unitLayout->addWidget(unitButton);
    unitLayout->setSpacing(0);
    unitLayout->setContentsMargins(UnitMargins);
    // Clicks on the unit belong to the edit.
    unitButton->setAttribute(Qt::WA_TransparentForMouseEvents);
    unitButton->hide();
    // Only what the user typed is judged: the program's own texts (units, OFF) are no entries. A
    // text of blanks only is a cleared edit waiting for a number.
    connect(this, &QLineEdit::textChanged, this, [this](const QString &text) {
        showRefused(isModified() && !text.trimmed().isEmpty() && !hasAcceptableInput());
    });
}

void DLineEdit::SetValue(int value, int id)
{
    this->value = value;
    this->id = id;
}

void DLineEdit::ShowButton(bool show)
{
    unitButton->setVisible(show);
}

void DLineEdit::SetUnitText(const QString &text)
{
    if (text.isEmpty())
        return;
    unitButton->setText(text);
    const int textWidth = QFontMetrics(unitButton->font()).boundingRect(text).width();
    unitButton->setFixedSize(textWidth, height());
    layout()->setAlignment(unitButton, Qt::AlignHCenter);
    // Typed text stops before the unit.
    QMargins margins = layout()->contentsMargins();
    margins.setRight(margins.right() + textWidth);
    setTextMargins(margins);
}

void DLineEdit::SetUnitButtonFont(const QFont &font)
{
    unitButton->setFont(font);
}

QString DLineEdit::buttonText() const
{
    return unitButton->text();
}

void DLineEdit::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    // The first click after gaining the focus selects everything, the next one places the cursor.
    if (!selectedOnce) {
        selectAll();
        selectedOnce = true;
    } else {
        deselect();
    }
}

void DLineEdit::wheelEvent(QWheelEvent *event)
{
    if (hasFocus()) {
        const QPoint delta = event->angleDelta();
        stepBy((qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y()) > 0);
    }
    // The parent is offered the wheel as well.
    event->ignore();
}

void DLineEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        stepBy(true);
        break;
    case Qt::Key_Down:
        stepBy(false);
        break;
    case Qt::Key_Left:
        emit SwitchLineEdit(id, false);
        break;
    case Qt::Key_Right:
        emit SwitchLineEdit(id, true);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // The validator keeps a refused entry on show; the line edit then reports nothing.
        if (!hasAcceptableInput())
            DEBUG_POS << "DLineEdit: typed text refused:" << text();
        QLineEdit::keyPressEvent(event);
        break;
    default:
        QLineEdit::keyPressEvent(event);
        break;
    }
}

void DLineEdit::focusInEvent(QFocusEvent *event)
{
    switch (displayKind) {
    case 1:
        StyleSheet::set(this, QStringLiteral("QLineEdit{border: 1px solid rgb(60,166,250);}"));
        break;
    case 2:
        setText(withoutLast(text(), 1));
        break;
    case 3:
        setText(withoutLast(text(), 2));
        break;
    case 4:
        setText(value == 0 ? QStringLiteral("-60.0") : withoutLast(AllData::gainText600(value), 2));
        break;
    case 5:
        setText(value == 0 ? QStringLiteral("-60") : withoutLast(AllData::gainText60(value), 2));
        break;
    case 6:
        setText(value == 0 ? QStringLiteral("-120") : withoutLast(AllData::attenuationText(value), 2));
        break;
    default:
        break;
    }
    QLineEdit::focusInEvent(event);
}

void DLineEdit::focusOutEvent(QFocusEvent *event)
{
    selectedOnce = false;
    showRefused(false);
    switch (displayKind) {
    case 1:
        StyleSheet::set(this, QString());
        break;
    case 2:
        setText(QStringLiteral("%1%").arg(value));
        break;
    case 3:
        setText(QStringLiteral("%1Hz").arg(value));
        break;
    case 4:
        setText(AllData::gainText600(value));
        break;
    case 5:
        setText(AllData::gainText60(value));
        break;
    case 6:
        setText(AllData::attenuationText(value));
        break;
    default:
        break;
    }
    emit RetValue(id, value, false);
    QLineEdit::focusOutEvent(event);
}

void DLineEdit::stepBy(bool up)
{
    value += up != reverseStep ? 1 : -1;
    emit RetValue(id, value, true);
}

void DLineEdit::showRefused(bool refused)
{
    if (refused == refusedShown)
        return;
    refusedShown = refused;
    if (refused) {
        sheetUnderWarning = styleSheet();
        StyleSheet::set(this, sheetUnderWarning + RefusedStyle);
    } else if (styleSheet() == sheetUnderWarning + RefusedStyle) {
        // A sheet the owner gave meanwhile holds no warning and stays.
        StyleSheet::set(this, sheetUnderWarning);
    }
}
