#ifndef MAINFORMTABLES_H
#define MAINFORMTABLES_H

#include <QHash>
#include <QLayout>
#include <QMargins>
#include <QSize>
#include <QSizePolicy>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// One object of the main window form as the form's tables give it.
struct FormObject
{
    enum Kind { Widget, Layout, Spacer };
    enum class Font {
        Application,      // none of its own
        Form,             // only the family "微软雅黑" set
        FormWithDefaults, // the form family and the defaults of weight, style, underline, strike-out, kerning
        PointSize8        // only the point size 8 set
    };

    Kind kind = Widget;
    QString name; // empty for a spacer
    QString className;
    // A widget's container (a scroll area for its content widget), the widget a layout is installed
    // on or the layout it is nested in, the layout holding a spacer.
    QString parent;
    int stretch = 0; // in the box layout holding it

    // Widgets; a value left unset means "as a fresh widget of the class".
    std::optional<QSizePolicy> sizePolicy;
    std::optional<QSize> minimumSize;
    std::optional<QSize> maximumSize;
    Font font = Font::Application;
    std::optional<Qt::Alignment> alignment;
    QString icon; // file name under ":/prefix/image/"
    QSize iconSize;
    QString styleSheet;
    bool leftToRight = false; // layout direction given explicitly

    // Layouts; a margin of -1 keeps the style's default.
    int spacing = -1;
    QMargins margins{-1, -1, -1, -1};
    QLayout::SizeConstraint constraint = QLayout::SetDefaultConstraint;

    // Spacers.
    QSize spacerSize;
    QSizePolicy spacerPolicy;

    FormObject &policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical);
    FormObject &minimum(int width, int height);
    FormObject &maximum(int width, int height);
    FormObject &fixed(int width, int height);
    FormObject &withFont(Font kind);
    FormObject &formFont() { return withFont(Font::Form); }
    FormObject &align(Qt::Alignment flags);
    FormObject &withIcon(const QString &file, int size);
    // The style sheet quoted for this widget.
    FormObject &ownSheet();
    FormObject &explicitLeftToRight();
    FormObject &noConstraint();
};

// Every widget, layout and spacer in creation order.
const QVector<FormObject> &mainFormObjects();

// The design texts: window title, labels, buttons and value edits by object name.
QString designWindowTitle();
const QHash<QString, QString> &designTexts();
const QHash<QString, QStringList> &designEntries();
// The buttons whose shortcut the design texts set empty.
const QStringList &clearedShortcuts();

#endif // MAINFORMTABLES_H
