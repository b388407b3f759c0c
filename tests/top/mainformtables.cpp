/*
 * Describes the main window's form as plain data: an ordered list of objects with their parents,
 * sizes, fonts and style sheets, plus tables of texts and combo box entries keyed by object name.
 * One function per area of the window feeds a shared TableBuilder, whose stack of levels supplies
 * the parent of each new object. The area functions must run in window order and must close every
 * layout they open, or later objects get the wrong parent. Each table is built on the first
 * request and then kept, so the accessors hand out references to constant data.
 */
#include "mainformtables.h"

namespace {

using P = QSizePolicy;

constexpr int Unbounded = 16777215; // Qt's widget size limit

const Qt::Alignment Center = Qt::AlignCenter;
// AlignRight and AlignLeft say nothing about the vertical direction, so the vertical centring is
// added by hand. AlignCenter already covers both directions.
const Qt::Alignment Right = Qt::AlignRight | Qt::AlignVCenter;
const Qt::Alignment Left = Qt::AlignLeft | Qt::AlignVCenter;

// The quoted style sheets, each under the name of the widget that carries it.
const QHash<QString, QString> &styleSheets()
{
    // The keys are matched by exact object name in FormObject::ownSheet(), so renaming a widget in
    // the area functions means renaming its key here too. Selectors such as #widget_EQ inside the
    // texts repeat the name once more. The line breaks, tabs and CSS comments are part of the
    // stored strings, so tidying them changes the data and not just its look.
    static const QHash<QString, QString> sheets = {
        {"TitleWidget",
         "QWidget#TitleWidget{\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, 255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255));\n"
         "\tborder-bottom:1px solid rgb(90, 90, 90);\n"
         "\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(30, 30, 30);\n"
         "}\n"
         "QPushButton{\n"
         "\tbackground:rgba(100,100,100,0);\n"
         "}\n"
         "QPushButton#pushButton_Mode{\n"
         "\tcolor: rgb(30, 30, 30);\n"
         "\tbackground-color: rgba(0, 0, 0,0);\n"
         "\tborder:0px;\n"
         "}\n"
         "QMenuBar{\n"
         "\tcolor: rgb(0, 0, 0);\n"
         "\tbackground-color:rgba(255,255,255,0);\n"
         "\tspacing:0px;\n"
         "}\n"
         "QMenuBar::item:selected{\n"
         "\tbackground:rgba(0, 0, 0, 0);\n"
         "\tcolor: rgb(60,166,250);\n"
         "}\n"
         "QMenu{\n"
         "\tbackground:rgb(57, 57, 57);\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "}\n"
         "QMenu:selected{\n"
         "\tbackground:rgba(4,35,102,255);\n"
         "}\n"
         "QMenu::item:disabled{/*不可点击*/\n"
         "\tcolor: rgb(128, 128, 128);\n"
         "\tbackground:rgb(57, 57, 57);\n"
         "}\n"
         "\n"},
        {"widget_T",
         "QWidget#widget_T{\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tcolor: rgb(200, 200, 200);\n"
         "\tborder-left:3px solid rgb(34, 34, 34);\n"
         "\tborder-top:3px solid rgb(34, 34, 34);\n"
         "\tborder-right:3px solid rgb(34, 34, 34);\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(242, 242, 242);\n"
         "}\n"
         "QToolButton \n"
         "{\n"
         "\tborder: 1px solid rgb(0, 0,0);\n"
         "\tborder-top:1px solid rgb(110, 110, 110);\n"
         "\tborder-left:1px solid rgb(95, 95, 95);\n"
         "\tcolor: rgb(0, 0,0);\n"
         "\tborder-radius:4px;\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, 255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255));\n"
         "\n"
         "}\n"
         "QToolButton:hover\n"
         "{\n"
         "\tborder: 0px;\n"
         "\tcolor: rgb(255, 255,255);\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, 255), stop: 0.5 rgba(60, 160, 248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255));\n"
         "}\n"
         "#toolButton_Connect\n"
         "{\n"
         "\tcolor: rgb(255, 255, 255);\n"
         "\tbackground-color: rgb(236, 41, 41);\n"
         "}\n"
         "#toolButton_Connect:hover\n"
         "{\n"
         "\tbackground-color: rgb(66, 196, 35);\n"
         "}\n"
         "/***************QComboBox******************/\n"
         "/* 未下拉时，QComboBox的样式 */\n"
         "QComboBox {\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "\tbackground-color: rgb(16, 17, 18);\n"
         "\tborder: 1px solid rgb(0, 0, 0);\n"
         "}\n"
         "/* 下拉后，整个下拉窗体样式 */\n"
         "QComboBox QAbstractItemView {\n"
         "\toutline: 0px solid gray;\t\t\t\t/* 选定项的虚框 */\n"
         "    color: rgb(220, 220, 220);\n"
         "    background-color: rgb(57, 57, 57);   \t/*整个下拉窗体的背景色 */\n"
         "    \n"
         "}\n"
         "/* 下拉后，整个下拉窗体每项的样式 */\n"
         "QComboBox QAbstractItemView::item {\n"
         "    background-color:rgba(0, 0, 0, 0);\n"
         "\theight: 25px;\n"
         "}\n"
         "/* 下拉后，整个下拉窗体越过每项的样式 */\n"
         "QComboBox QAbstractItemView::item:hover {\n"
         "\tbackground-color: rgb(0, 135, 250);\n"
         "}\n"},
        {"widget_EQ",
         "#widget_EQ{\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tborder:3px solid rgb(34, 34, 34);\t\n"
         "}\n"
         "QCheckBox{\n"
         "\tcolor: rgb(200, 200, 200);\n"
         "}\n"
         "\n"
         "QScrollBar:vertical {\n"
         "\tborder: 1px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "    width: 12px;\n"
         "\tmargin: 0px 0px 0 0px;\n"
         "}\n"
         "QScrollBar::handle:vertical {\n"
         "\t\n"
         "\tbackground: rgb(158, 158, 158);\n"
         "\tborder-radius:5px;\n"
         "    min-height: 20px;\n"
         "}\n"
         "QScrollBar::handle:vertical:hover {\n"
         "\t\n"
         "\tbackground: rgb(0, 187, 158);\n"
         "\tborder-radius:5px;\n"
         "    min-height: 20px;\n"
         "}\n"
         "QScrollBar::add-line:vertical {\n"
         "    border: 0px;\n"
         "    background-color: rgba(255, 255, 255,0);\n"
         "    height: 10px;\n"
         "    subcontrol-position: right;\n"
         "    subcontrol-origin: margin;\n"
         "}\n"
         "QScrollBar::sub-line:vertical {\n"
         "    border:0px;\n"
         "    background-color: rgba(255, 255, 255,0);\n"
         "    height: 20px;\n"
         "    subcontrol-position: left;\n"
         "    subcontrol-origin: margin;\n"
         "}\n"
         "QScrollBar:top-arrow:vertical, QScrollBar::bottom-arrow:vertical {\n"
         "    border: 0px;\n"
         "    width: 3px;\n"
         "    height: 3px;\n"
         "    \n"
         "}\n"
         "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {\n"
         "    background: none;\n"
         "}"},
        {"scrollArea_OUT",
         "#scrollArea_OUT{\n"
         "\tborder: 0px;\t\n"
         "}\n"
         "QWidget#scrollAreaWidgetContents{\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "}\n"
         "/**********************EQ线**********************/\n"
         "QToolButton\n"
         "{\n"
         "\tborder:0px;\n"
         "\tbackground-color: rgba(0, 0, 0,0);\n"
         "\tcolor: rgb(255, 255, 255);\n"
         "}\n"},
        {"widget_eqName",
         "QWidget#widget_eqName{\n"
         "\tborder-left:3px solid rgb(34, 34, 34);\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(163, 163, 163);\n"
         "}"},
        {"widget_eqParam",
         "#widget_eqParam{\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "}\n"
         "QLineEdit{\n"
         "\tbackground-color: rgb(0, 0, 0);\n"
         "\tcolor: rgb(255, 255, 255);\n"
         "\tborder-radius:0px;\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(163, 163, 163);\n"
         "}\n"
         "/****************************************************************/\n"
         "QSlider::groove:vertical {\n"
         "\twidth: 3px;\t\n"
         "\tbackground: rgb(0,0,0);\n"
         "\tborder-radius:2px;\n"
         "\tmargin: 2 0px;\n"
         "}\n"
         "QSlider::handle:vertical\n"
         "{\n"
         "    height:24px;\n"
         "\tmargin: -2 -5px;\n"
         "\tborder-image: url(:/prefix/image/Fader.png);\n"
         "}\n"
         "QSlider::handle:vertical:focus\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover.png);\n"
         "}\n"
         "\n"
         "QSlider::handle:vertical:hover\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover.png);\n"
         "}\n"
         "/*******************************************/\n"
         "QToolButton \n"
         "{\n"
         "\tborder: 2px solid rgb(0, 0,0);\n"
         "\tcolor: rgb(0, 0,0);\n"
         "\tborder-radius:9px;\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(80, 80, 80, 255),stop: 0.25 rgba(152, 152, 152, 255), stop: 0.5 rgba(181, 181, 181, 255), stop: 0.75 rgba(200, 200, 200, 255), stop: 1 rgba(150, 150, 150, 255));\n"
         "\n"
         "}\n"},
        {"widget_Bypass",
         "QWidget#widget_Bypass{\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "}\n"
         "QToolButton \n"
         "{\n"
         "\tborder: 1px solid rgb(0, 0,0);\n"
         "\tcolor: rgb(0, 0,0);\n"
         "\tborder-radius:4px;\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, 255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255));\n"
         "\n"
         "}\n"
         "QToolButton:hover\n"
         "{\n"
         "\tborder: 0px;\n"
         "\tcolor: rgb(255, 255,255);\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, 255), stop: 0.5 rgba(60, 160, 248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255));\n"
         "}"},
        {"widget_LCut",
         "QWidget#widget_LCut{\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tcolor: rgb(242, 242, 242);\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\t/*下边框*/\n"
         "\tborder-left:3px solid rgb(34, 34, 34);\t\t/*左边框*/\n"
         "\tborder-right:3px solid rgb(34, 34, 34);\t/*右边框*/\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(163, 163, 163);\n"
         "}\n"
         "QLineEdit{\n"
         "\tborder-radius:2px;\n"
         "\tbackground-color: rgb(0, 0, 0);\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "}\n"
         "QRadioButton{\n"
         "\tcolor: rgb(255, 255, 255);\n"
         "}\n"
         "QToolButton{\n"
         "\tborder: 1px solid gray;\n"
         "\tcolor: rgb(0, 0,0);\n"
         "\tbackground-color: rgb(180, 180, 180);\n"
         "}\n"
         "/*****************************************************************/\n"
         "QSlider::groove:horizontal {\n"
         "\theight: 3px;\t\n"
         "\tbackground: rgb(0,0,0);\n"
         "\tborder-radius:2px;\n"
         "\tmargin: 2 0px;\n"
         "}\n"
         "QSlider::handle:horizontal\n"
         "{\n"
         "    width:24px;\n"
         "\tmargin: -6 -2px;\n"
         "\tborder-image: url(:/prefix/image/Fader_H.png);\n"
         " }\n"
         "\n"
         "QSlider::handle:horizontal:focus\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover_H.png);\n"
         "}\n"
         "\n"
         "QSlider::handle:horizontal:hover\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover_H.png);\n"
         "}\n"
         "/*******************************************/\n"
         "QCheckBox{\n"
         "\tcolor: rgb(255, 255, 255);\n"
         "}\n"
         "QCheckBox::indicator:enabled:unchecked {\n"
         "    width: 11px;\n"
         "\theight: 11px;     \n"
         "\tborder:2px solid rgb(112, 112, 112);\n"
         "\tbackground-color: rgb(28, 29, 28);\n"
         "\tborder-radius:7px;\n"
         "}\n"
         "QCheckBox::indicator:enabled:hover{\n"
         "\tborder: 2px solid rgb(4, 156, 232);\n"
         "}\n"
         "QCheckBox::indicator:enabled:checked {\n"
         "\twidth: 11px;\n"
         "\theight: 11px;     \n"
         "\tborder-radius:7px;       \n"
         "\tbackground-color: qradialgradient(spread:pad, cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 rgba(60,166,250, 255), stop:0.55 rgba(60,166,250, 255), stop:0.6 rgba(0,0,0, 255, stop:0.7 rgba(0, 0, 0, 255)), stop:1 rgba(0, 0, 0, 255));\n"
         "\n"
         "    border: 2px solid rgb(60,166,250);\n"
         "}\n"
         "/***************QComboBox******************/\n"
         "/* 未下拉时，QComboBox的样式 */\n"
         "QComboBox {\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "\tbackground-color: rgb(16, 17, 18);\n"
         "\tborder: 1px solid rgb(0, 0, 0);\n"
         "}\n"
         "/* 下拉后，整个下拉窗体样式 */\n"
         "QComboBox QAbstractItemView {\n"
         "\toutline: 0px solid gray;\t\t\t\t/* 选定项的虚框 */\n"
         "    color: rgb(220, 220, 220);\n"
         "    background-color: rgb(57, 57, 57);   \t/*整个下拉窗体的背景色 */\n"
         "    \n"
         "}\n"
         "/* 下拉后，整个下拉窗体每项的样式 */\n"
         "QComboBox QAbstractItemView::item {\n"
         "    background-color:rgba(0, 0, 0, 0);\n"
         "\theight: 25px;\n"
         "}\n"
         "/* 下拉后，整个下拉窗体越过每项的样式 */\n"
         "QComboBox QAbstractItemView::item:hover {\n"
         "\tbackground-color: rgb(0, 135, 250);\n"
         "}\n"
         "\n"},
        {"widget_M_Vol",
         "QWidget#widget_M_Vol{\n"
         "\tborder-left:3px solid rgb(34, 34, 34);\n"
         "\tborder-right:3px solid rgb(34, 34, 34);\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tcolor: rgb(200, 200, 200);\n"
         "}\n"
         "QToolButton \n"
         "{\n"
         "\tborder: 1px solid rgb(0, 0,0);\n"
         "\tcolor: rgb(0, 0,0);\n"
         "\tborder-radius:4px;\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(228, 228, 228, 255),stop: 0.25 rgba(209, 209, 209, 255), stop: 0.5 rgba(184, 184, 184, 255), stop: 0.75 rgba(165, 165, 165, 255), stop: 1 rgba(150, 150, 150, 255));\n"
         "}\n"
         "QToolButton:hover\n"
         "{\n"
         "\tborder: 0px;\n"
         "\tcolor: rgb(255, 255,255);\n"
         "\tbackground-color: qlineargradient(x1: 0, y1: 0, x2: 0, y2: 1, stop: 0 rgba(102, 172, 255, 255),stop: 0.25 rgba(89, 170, 252, 255), stop: 0.5 rgba(60, 160, 248, 255), stop: 0.75 rgba(37, 150, 244, 255), stop: 1 rgba(24, 146, 243, 255));\n"
         "}\n"
         "QLabel{\n"
         "\tcolor: rgb(163, 163, 163);\n"
         "}\n"
         "QLineEdit{\n"
         "\tborder:0px;\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "}\n"
         "/*******************************************/\n"
         "QSlider::groove:vertical {\n"
         "\twidth: 3px;\t\n"
         "\tbackground: rgb(0,0,0);\n"
         "\tborder-radius:2px;\n"
         "\tmargin: 2 0px;\n"
         "\t/*margin-right:15px;*/\n"
         "}\n"
         "QSlider::handle:vertical\n"
         "{\n"
         "    height:24px;\n"
         "\tmargin: -2 -5px;\n"
         "\tborder-image: url(:/prefix/image/Fader.png);\n"
         "}\n"
         "QSlider::handle:vertical:focus\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover.png);\n"
         "}\n"
         "\n"
         "QSlider::handle:vertical:hover\n"
         "{\n"
         "\tborder-image: url(:/prefix/image/Fader_hover.png);\n"
         "}\n"
         "/***************QComboBox******************/\n"
         "/* 未下拉时，QComboBox的样式 */\n"
         "QComboBox {\n"
         "\tcolor: rgb(220, 220, 220);\n"
         "\tbackground-color: rgb(16, 17, 18);\n"
         "\tborder: 1px solid rgb(0, 0, 0);\n"
         "}\n"
         "/* 下拉后，整个下拉窗体样式 */\n"
         "QComboBox QAbstractItemView {\n"
         "\toutline: 0px solid gray;\t\t\t\t/* 选定项的虚框 */\n"
         "    color: rgb(220, 220, 220);\n"
         "    background-color: rgb(57, 57, 57);   \t/*整个下拉窗体的背景色 */\n"
         "    \n"
         "}\n"
         "/* 下拉后，整个下拉窗体每项的样式 */\n"
         "QComboBox QAbstractItemView::item {\n"
         "    background-color:rgba(0, 0, 0, 0);\n"
         "\theight: 25px;\n"
         "}\n"
         "/* 下拉后，整个下拉窗体越过每项的样式 */\n"
         "QComboBox QAbstractItemView::item:hover {\n"
         "\tbackground-color: rgb(0, 135, 250);\n"
         "}\n"
         "\n"},
        {"scrollArea_CH",
         "QScrollArea#scrollArea_CH\n"
         "{\n"
         "\tborder: none;\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "\tborder-bottom:3px solid rgb(34, 34, 34);\n"
         "\tborder-right:3px solid rgb(34, 34, 34);\n"
         "}\n"
         "QWidget#scrollAreaWidgetContents_CH{\n"
         "\tbackground-color: rgb(34, 34, 34);\n"
         "}\n"
         "QScrollBar:horizontal {\n"
         "    border: 1px solid rgb(34, 34, 34);\n"
         "\tbackground-color: rgb(57, 57, 57);\n"
         "    height: 12px;\n"
         "\tmargin: 0px 0px 0 0px;\n"
         "}\n"
         "QScrollBar::handle:horizontal {\n"
         "\t\n"
         "\tbackground: rgb(158, 158, 158);\n"
         "\tborder-radius:5px;\n"
         "    min-width: 20px;\n"
         "}\n"
         "QScrollBar::handle:horizontal:hover {\n"
         "\t\n"
         "\tbackground: rgb(0, 187, 158);\n"
         "\tborder-radius:5px;\n"
         "    min-width: 20px;\n"
         "}\n"
         "QScrollBar::add-line:horizontal {\n"
         "    border: 0px;\n"
         "    background-color: rgba(255, 255, 255,0);\n"
         "    width: 10px;\n"
         "    subcontrol-position: right;\n"
         "    subcontrol-origin: margin;\n"
         "}\n"
         "QScrollBar::sub-line:horizontal {\n"
         "    border:0px;\n"
         "    background-color: rgba(255, 255, 255,0);\n"
         "    width: 20px;\n"
         "    subcontrol-position: left;\n"
         "    subcontrol-origin: margin;\n"
         "}\n"
         "QScrollBar:left-arrow:horizontal, QScrollBar::right-arrow:horizontal {\n"
         "    border: 0px;\n"
         "    width: 3px;\n"
         "    height: 3px;\n"
         "    \n"
         "}\n"
         "QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal {\n"
         "    background: none;\n"
         "}"},
    };
    return sheets;
}

// Appends objects in creation order, each under the container and layout being filled.
class TableBuilder
{
public:
    // The order is part of the data: a widget's record names its container but not the layout that
    // holds it, so its place among the layout records matters. The references returned by the
    // methods below point into this vector and hold only until the next object is appended.
    QVector<FormObject> objects;

    // The parent is the container of the innermost level, even inside a nested layout. The tool
    // button of band 1 sits in horizontalLayout_46, yet its parent is widget_num_1, because
    // nested() carries the container along. A level must be open before the call, since
    // levels.last() needs a non-empty stack.
    FormObject &widget(const QString &name, const QString &className, int stretch = 0)
    {
        return append(FormObject::Widget, name, className, levels.last().container, stretch);
    }

    // The content widget of a scroll area belongs to no layout, so its parent is given by name and
    // its stretch is 0. No level is opened here: a layoutOn() for the content must follow before
    // widgets can be added to it.
    FormObject &content(const QString &name, const QString &scrollArea)
    {
        return append(FormObject::Widget, name, QStringLiteral("QWidget"), scrollArea, 0);
    }

    // A layout installed on a container; its items follow until end().
    FormObject &layoutOn(const QString &container, const QString &name, const QString &className, int spacing,
                         const QMargins &margins = {-1, -1, -1, -1})
    {
        // Widgets added from here on get this container as parent, while spacers and nested
        // layouts get this layout. The layout's own parent is the container, with stretch 0.
        // Margins are stored as given, in the order left, top, right, bottom, including the
        // default of -1.
        levels.append({container, name});
        return layout(name, className, container, 0, spacing, margins);
    }

    // A layout nested in the current one, at the given stretch.
    FormObject &nested(const QString &name, const QString &className, int stretch, int spacing,
                       const QMargins &margins = {-1, -1, -1, -1})
    {
        // The enclosing layout's name is read before the new level is pushed. Afterwards
        // levels.last() would be the new level, and the layout would be recorded as its own
        // parent.
        const QString outer = levels.last().layout;
        levels.append({levels.last().container, name});
        return layout(name, className, outer, stretch, spacing, margins);
    }

    // Takes off one level and records nothing in the list. Each layoutOn() and nested() needs
    // exactly one end(). One too few leaves later objects under the wrong parent, and one too many
    // takes away the level the caller is still filling.
    void end() { levels.removeLast(); }

    void spacer(int width, int height, P::Policy horizontal, P::Policy vertical, int stretch = 0)
    {
        // A spacer is an item of a layout and not a child widget, so its parent is the layout's
        // name where a widget would get the container's. It has no name of its own, which means
        // that it can't be looked up by name, only met in order.
        FormObject &object = append(FormObject::Spacer, QString(), QStringLiteral("QSpacerItem"), levels.last().layout, stretch);
        object.spacerSize = QSize(width, height);
        object.spacerPolicy = QSizePolicy(horizontal, vertical);
    }

    // Pushes the bottom level, with the window as container and no layout. It has to come before
    // the first widget() call, which reads the top of the stack. Only widgets and layoutOn() make
    // sense directly on it, because a spacer or a nested layout would get an empty parent name.
    void window() { levels.append({QStringLiteral("MainWindow"), QString()}); }

private:
    // One open layout: the container becomes the parent of widgets, the layout that of spacers and
    // nested layouts. Several levels can share one container when layouts are nested in it.
    struct Level
    {
        QString container;
        QString layout;
    };

    // All records are made here, so name, class, parent and stretch are set before a caller chains
    // further settings. ownSheet() relies on that, as it looks its text up by name.
    FormObject &append(FormObject::Kind kind, const QString &name, const QString &className, const QString &parent, int stretch)
    {
        FormObject object;
        object.kind = kind;
        object.name = name;
        object.className = className;
        object.parent = parent;
        object.stretch = stretch;
        objects.append(object);
        // The stored element is returned, not the local copy, so chained setters change the record
        // in the list. A later append may move the vector's storage, so callers have to finish
        // with the reference before they add another object.
        return objects.last();
    }

    // Common end of layoutOn() and nested(). They differ in the parent they pass, a container or
    // an outer layout, and in the stretch, which is 0 for a layout installed on a container.
    FormObject &layout(const QString &name, const QString &className, const QString &parent, int stretch, int spacing,
                       const QMargins &margins)
    {
        FormObject &object = append(FormObject::Layout, name, className, parent, stretch);
        object.spacing = spacing;
        object.margins = margins;
        return object;
    }

    // The innermost open level is last. It grows with window(), layoutOn() and nested(), and
    // shrinks with end().
    QVector<Level> levels;
};

// Title bar, filled from left to right. The stretches add up to 39, of which the two spacers take
// 6 and 14. The wide second spacer pushes the three window buttons, with a stretch of 1 each, to
// the right end.
void titleBar(TableBuilder &t)
{
    t.widget("TitleWidget", "QWidget", 5).policy(P::Preferred, P::Preferred).minimum(1225, 25).ownSheet();
    t.layoutOn("TitleWidget", "horizontalLayout_9", "QHBoxLayout", 3, {5, 0, 5, 0});
    t.widget("label_Logo", "QLabel", 4).policy(P::Ignored, P::Ignored).align(Center);
    t.widget("pushButton_Mode", "QPushButton", 2).policy(P::Preferred, P::Preferred).formFont();
    t.widget("menuBar", "QWidget", 6).policy(P::Preferred, P::Preferred);
    t.spacer(40, 20, P::Expanding, P::Minimum, 6);
    t.widget("label_Sound_N", "QLabel", 2).policy(P::Fixed, P::Preferred).formFont().align(Right);
    // No policy() call here, so the record keeps FormObject's initial size policy. The same holds
    // for several labels of the top bar; adding a policy for uniformity would change the described
    // form.
    t.widget("label_Sound_V", "QLabel", 2).formFont().align(Left);
    t.spacer(40, 20, P::Expanding, P::Minimum, 14);
    t.widget("pushButton_Min", "QPushButton", 1).policy(P::Expanding, P::Expanding).withIcon("Min.png", 18);
    t.widget("pushButton_Max", "QPushButton", 1).policy(P::Expanding, P::Expanding).withIcon("Max.png", 18);
    t.widget("pushButton_Close", "QPushButton", 1).policy(P::Expanding, P::Expanding).withIcon("Close.png", 18);
    t.end();
}

// The bar below the title. Its stretches add up to 61, with spacers of 7 and 2 around the three
// output buttons, so the connect button ends up at the far right. The combo boxes also record an
// explicit left-to-right direction, which the labels and buttons in this bar don't.
void topBar(TableBuilder &t)
{
    t.widget("widget_T", "QWidget", 6).policy(P::Preferred, P::Preferred).minimum(1225, 35).ownSheet();
    t.layoutOn("widget_T", "horizontalLayout_58", "QHBoxLayout", 8, {6, 8, 6, 7});
    t.widget("label_scene", "QLabel", 2).formFont().align(Right);
    t.widget("toolButton_Load", "QToolButton", 3).policy(P::Preferred, P::Preferred).formFont();
    t.widget("toolButton_Save", "QToolButton", 3).policy(P::Preferred, P::Preferred).formFont();
    t.widget("label_Mian_Sound", "QLabel", 4).formFont().align(Right);
    t.widget("comboBox_Main_Sound", "DComboBox", 4).policy(P::Preferred, P::Preferred).formFont().explicitLeftToRight();
    t.widget("label_Mix_Sound", "QLabel", 4).formFont().align(Right);
    t.widget("comboBox_Mix_Sound", "DComboBox", 4).policy(P::Preferred, P::Preferred).formFont().explicitLeftToRight();
    // The only label of this bar without formFont(), so its font setting stays at the record's
    // initial value.
    t.widget("label_Mode", "QLabel", 6).align(Right);
    t.widget("toolButton_Mode", "QToolButton", 6).policy(P::Preferred, P::Preferred).formFont();
    t.spacer(34, 20, P::Expanding, P::Minimum, 7);
    t.widget("toolButton_Bridge", "QToolButton", 4).policy(P::Preferred, P::Preferred).formFont();
    t.widget("toolButton_ReOutPut", "QToolButton", 4).policy(P::Preferred, P::Preferred).formFont();
    t.widget("toolButton_Link", "QToolButton", 4).policy(P::Preferred, P::Preferred).formFont();
    t.spacer(34, 20, P::Expanding, P::Minimum, 2);
    t.widget("toolButton_Connect", "QToolButton", 4).policy(P::Preferred, P::Preferred).formFont();
    t.end();
}

// The curve view and the scrollable list of curve buttons share a row at 14 to 1. The list has a
// layout of its own inside the scroll area's content, so two levels are open at the end and two
// end() calls close them, the inner one first.
void curveArea(TableBuilder &t)
{
    t.widget("widget_EQ", "QWidget", 48).policy(P::Preferred, P::Preferred).minimum(0, 240).ownSheet();
    t.layoutOn("widget_EQ", "horizontalLayout_6", "QHBoxLayout", 0, {3, 3, 3, 3});
    // The limits are spelled out although they don't restrict anything: 0 as the minimum and Qt's
    // own largest size as the maximum.
    t.widget("widget_EQ_View", "CTouchViewPEQ", 14).minimum(0, 0).maximum(Unbounded, Unbounded);
    t.widget("scrollArea_OUT", "QScrollArea", 1).ownSheet();
    // The row's level is still open here. The scroll area is named as the parent, otherwise the
    // content would be described as a child of widget_EQ.
    t.content("scrollAreaWidgetContents", "scrollArea_OUT");
    t.layoutOn("scrollAreaWidgetContents", "verticalLayout", "QVBoxLayout", 0, {0, 9, 0, 9});
    // The buttons run from TB_Curve_1 to TB_Curve_16, and designTexts() builds their captions with
    // the same range, so both loops must change together. The first button has a font kind of its
    // own; the other 15 share the plain form font.
    for (int n = 1; n <= 16; ++n) {
        t.widget(QStringLiteral("TB_Curve_%1").arg(n), "QToolButton")
            .policy(P::Preferred, P::Preferred)
            .withFont(n == 1 ? FormObject::Font::FormWithDefaults : FormObject::Font::Form)
            .withIcon("Switch_Hide.png", 18);
    }
    t.end();
    t.end();
}

// Captions to the left of the bands, laid out to line up with bandColumn(). Both columns use
// spacing 6, top and bottom margins of 9 and the stretches 1, 1, 1, 1 and 5. The four labels
// therefore stand beside the button row and the three edits, and the spacer beside the fader. A
// change to one column's proportions has to be made in the other as well.
void captionColumn(TableBuilder &t)
{
    t.widget("widget_eqName", "QWidget", 1).policy(P::Ignored, P::Ignored).minimum(55, 210).ownSheet();
    t.layoutOn("widget_eqName", "verticalLayout_2", "QVBoxLayout", 6, {5, 9, 5, 9});
    for (const char *caption : {"label_Bypass", "label_F", "label_Q", "label_G"})
        t.widget(caption, "QLabel", 1).policy(P::Preferred, P::Preferred).formFont().align(Center);
    t.spacer(20, 106, P::Minimum, P::Expanding, 5);
    t.end();
}

// Band N's column layout and button-row layout.
const QVector<QPair<int, int>> &bandLayoutNumbers()
{
    // Position n - 1 holds band n, and there must be 31 entries to match the loop in
    // bandColumns(). The numbers follow no formula: band 3 has {8, 48}, band 4 has {7, 79} and
    // band 22 has {41, 69}. None of the resulting names is used for another layout of the form;
    // horizontalLayout_58, for one, belongs to the top bar and is left out here.
    static const QVector<QPair<int, int>> numbers = {
        {3, 46},  {5, 47},  {8, 48},  {7, 79},  {6, 50},  {9, 51},  {10, 52}, {11, 53}, {12, 54}, {13, 55}, {14, 56},
        {15, 57}, {16, 59}, {18, 60}, {19, 61}, {20, 62}, {21, 63}, {22, 64}, {23, 65}, {24, 67}, {25, 68}, {41, 69},
        {26, 70}, {27, 71}, {28, 72}, {29, 73}, {30, 74}, {31, 75}, {32, 76}, {39, 77}, {40, 78},
    };
    return numbers;
}

// One band from top to bottom: the numbered button, frequency, Q, gain and the fader. The band
// number n counts from 1 to 31 and goes into the names of the widgets, which the text and shortcut
// tables build again in the same way.
void bandColumn(TableBuilder &t, int n)
{
    const QString column = QStringLiteral("widget_num_%1").arg(n);
    // The band number counts from 1 and the table from 0, so band 1 reads entry 0 and gets
    // verticalLayout_3 and horizontalLayout_46. QVector::at() does not grow the table, so n must
    // stay within 1 to 31.
    const QPair<int, int> layouts = bandLayoutNumbers().at(n - 1);
    t.widget(column, "QWidget").policy(P::Ignored, P::Ignored);
    t.layoutOn(column, QStringLiteral("verticalLayout_%1").arg(layouts.first), "QVBoxLayout", 6, {0, 9, 0, 9});
    t.nested(QStringLiteral("horizontalLayout_%1").arg(layouts.second), "QHBoxLayout", 1, 0);
    // Equal expanding spacers on both sides keep the 18 by 18 button in the middle of the column,
    // whatever the column's width.
    t.spacer(40, 20, P::Expanding, P::Minimum);
    t.widget(QStringLiteral("toolButton_num%1").arg(n), "QToolButton").policy(P::Preferred, P::Preferred).fixed(18, 18);
    t.spacer(40, 20, P::Expanding, P::Minimum);
    // Closes only the button row. The band's column stays open for the edits and the fader.
    t.end();
    // Band 24 alone has the 8 point font kind on its frequency edit; the other 30 bands use the
    // application font kind. The Q and gain edits record no font at all.
    t.widget(QStringLiteral("lineEdit_Freq%1").arg(n), "DLineEdit", 1)
        .policy(P::Ignored, P::Ignored)
        .align(Center)
        .withFont(n == 24 ? FormObject::Font::PointSize8 : FormObject::Font::Application);
    t.widget(QStringLiteral("lineEdit_Q%1").arg(n), "DLineEdit", 1).policy(P::Ignored, P::Ignored).align(Center);
    t.widget(QStringLiteral("lineEdit_Gain%1").arg(n), "DLineEdit", 1).policy(P::Ignored, P::Ignored).align(Center);
    // The reference is kept just long enough to choose the policy. No object may be appended
    // between this line and the last use of the fader.
    FormObject &fader = t.widget(QStringLiteral("verticalSlider_DB%1").arg(n), "CS_Slider", 5);
    // Bands 1 and 3 ignore the size hint in both directions, while the other 29 faders expand
    // vertically. The exception is part of the described form, so it shouldn't be folded into the
    // general case.
    if (n == 1 || n == 3)
        fader.policy(P::Ignored, P::Ignored);
    else
        fader.policy(P::Preferred, P::Expanding);
    t.end();
}

// The 31 band columns side by side, 2 pixels apart and without outer margins. Each bandColumn()
// call opens and closes its own levels, so every column starts on the same row level. The
// container records no size policy, only a minimum height of 200.
void bandColumns(TableBuilder &t)
{
    t.widget("widget_eqParam", "QWidget", 32).minimum(0, 200).ownSheet();
    t.layoutOn("widget_eqParam", "horizontalLayout_2", "QHBoxLayout", 2, {0, 0, 0, 0});
    for (int n = 1; n <= 31; ++n)
        bandColumn(t, n);
    t.end();
}

// Three buttons stacked between four spacers. With stretches of 2, 1, 2, 1, 2, 1, 2 the total is
// 11, so the buttons have 3 parts of it and the gaps 8. The first and last spacers have a size
// hint of 32 in height, the inner two 40.
void equaliserButtons(TableBuilder &t)
{
    t.widget("widget_Bypass", "QWidget", 2).policy(P::Ignored, P::Ignored).minimum(60, 210).ownSheet();
    t.layoutOn("widget_Bypass", "verticalLayout_17", "QVBoxLayout", 0, {6, 0, 6, 0});
    t.spacer(20, 32, P::Minimum, P::Expanding, 2);
    t.widget("toolButton_PEQ_Reset", "QToolButton", 1).policy(P::Ignored, P::Ignored).formFont();
    t.spacer(20, 40, P::Minimum, P::Expanding, 2);
    t.widget("toolButton_PEQ_Recover", "QToolButton", 1).policy(P::Ignored, P::Ignored).formFont().explicitLeftToRight();
    t.spacer(20, 40, P::Minimum, P::Expanding, 2);
    t.widget("toolButton_PEQ_GEQ", "QToolButton", 1).policy(P::Ignored, P::Ignored).formFont();
    t.spacer(20, 32, P::Minimum, P::Expanding, 2);
    t.end();
}

// One line of a filter: the row's layout, its label, and the control with its class. The pointers
// are not owned; the callers pass string literals, which live as long as the program. The class
// name also decides how crossoverFilter() sets the control up.
struct CrossoverRow
{
    const char *layout;
    const char *label;
    const char *control;
    const char *className;
};

// Adds one filter to the layout that is open: a centred caption and below it one row per entry, in
// the order given. The layouts are nested and bring no container, so the widgets of both filters
// are direct children of widget_LCut. With no rows, only the caption would be added.
void crossoverFilter(TableBuilder &t, const char *layout, const char *caption, const QVector<CrossoverRow> &rows)
{
    t.nested(layout, "QVBoxLayout", 0, 5);
    t.widget(caption, "QLabel").policy(P::Ignored, P::Ignored).formFont().align(Center);
    for (const CrossoverRow &row : rows) {
        // The row is nested in the filter's layout and closed within the same pass; without that
        // the second row would become a part of the first. Label and control share the width at 1
        // to 2.
        t.nested(row.layout, "QHBoxLayout", 0, 0);
        t.widget(row.label, "QLabel", 1).policy(P::Ignored, P::Ignored).formFont().align(Center);
        FormObject &control = t.widget(row.control, row.className, 2).policy(P::Ignored, P::Ignored);
        // comboBox_LT is the one control here that records no form font, although its counterpart
        // comboBox_HT does. The names are converted to strings for the test, because comparing the
        // char pointers would compare addresses and not texts.
        if (QString::fromLatin1(row.control) != QLatin1String("comboBox_LT"))
            control.formFont();
        // Edits get centred text and no direction. The other controls, all combo boxes in the rows
        // passed in, get the explicit direction and no alignment.
        if (QString::fromLatin1(row.className) == QLatin1String("DLineEdit"))
            control.align(Center);
        else
            control.explicitLeftToRight();
        t.end();
    }
    t.end();
}

// High-pass filter first, low-pass filter below it, each with type, frequency and slope. In the
// names H and L tell the filters apart, and the last letter of the label gives the row: label_HT
// is the type, label_HF the frequency and label_HS the slope. The frequency edits are called
// lineEdit_H_Vol and lineEdit_L_Vol.
void crossoverPanel(TableBuilder &t)
{
    t.widget("widget_LCut", "QWidget", 4).policy(P::Preferred, P::Preferred).minimum(130, 200).ownSheet();
    t.layoutOn("widget_LCut", "verticalLayout_34", "QVBoxLayout", 9, {9, 9, 9, 9});
    crossoverFilter(t, "verticalLayout_33", "label_Hcut",
                    {{"horizontalLayout_8", "label_HT", "comboBox_HT", "DComboBox"},
                     {"horizontalLayout_42", "label_HF", "lineEdit_H_Vol", "DLineEdit"},
                     {"horizontalLayout_11", "label_HS", "comboBox_HS", "DComboBox"}});
    crossoverFilter(t, "verticalLayout_35", "label_Lcut",
                    {{"horizontalLayout_43", "label_LT", "comboBox_LT", "DComboBox"},
                     {"horizontalLayout_45", "label_LF", "lineEdit_L_Vol", "DLineEdit"},
                     {"horizontalLayout_44", "label_LS", "comboBox_LS", "DComboBox"}});
    t.end();
}

// Main volume section, nested up to four layouts deep. From top to bottom it has the caption, a
// row with the value column and the fader, and the unit choice, at stretches of 1, 6 and 2. All
// its widgets are children of widget_M_Vol, so the nesting shows in the layouts' records and in
// the order, not in the widgets' parents.
void masterSection(TableBuilder &t)
{
    t.widget("widget_M_Vol", "QWidget", 11).policy(P::Preferred, P::Preferred).minimum(110, 230).ownSheet();
    t.layoutOn("widget_M_Vol", "verticalLayout_37", "QVBoxLayout", 9, {-1, -1, 9, 7});
    t.widget("label_MainV", "QLabel", 1).policy(P::Preferred, P::Preferred).formFont().align(Center);
    // noConstraint() applies to this row's layout alone; the other layouts of the section keep the
    // record's initial constraint. The row's four margins are separate values, with 0 for the
    // bottom only.
    t.nested("horizontalLayout_4", "QHBoxLayout", 6, 0, {-1, -1, -1, 0}).noConstraint();
    t.nested("verticalLayout_36", "QVBoxLayout", 3, 0, {0, 0, 0, 0});
    // The value column divides its height at 1, 1, 4 and 1: a small gap, the volume edit, a large
    // gap and the mute row. The edit thus stays near the top and the mute button at the bottom.
    t.spacer(17, 13, P::Minimum, P::Ignored, 1);
    t.widget("lineEdit_Main_Vol", "DLineEdit", 1).policy(P::Preferred, P::Preferred).formFont().align(Center);
    t.spacer(17, 13, P::Minimum, P::Ignored, 4);
    // The spacers leave the mute button 4 of 6 parts of the row's stretch and keep it centred.
    t.nested("horizontalLayout_3", "QHBoxLayout", 1, 0);
    t.spacer(40, 20, P::Expanding, P::Minimum, 1);
    t.widget("toolButton_Mute", "QToolButton", 4).policy(P::Ignored, P::Ignored);
    t.spacer(40, 20, P::Expanding, P::Minimum, 1);
    t.end();
    // The line before closed the mute row and this one closes the value column, so the fader that
    // follows stands beside the column and not below the mute button.
    t.end();
    t.widget("verticalSlider_Vol", "CS_Slider", 2).policy(P::Preferred, P::Preferred).explicitLeftToRight();
    // Closes the row with the value column and the fader, so that the unit choice goes below both.
    t.end();
    t.nested("verticalLayout_4", "QVBoxLayout", 2, 5);
    t.widget("label_Unit", "QLabel", 1).policy(P::Ignored, P::Ignored).formFont().align(Center);
    t.widget("comboBox_DelayT", "DComboBox", 1).policy(P::Ignored, P::Ignored).formFont().explicitLeftToRight();
    t.end();
    t.end();
}

// The 16 channel strips in a horizontally laid out scroll area. At a minimum width of 120 each,
// with 15 gaps of 3, they need at least 16 * 120 + 15 * 3 = 1965 pixels. That is more than the
// 1225 the title and top bars ask for, so at small window sizes the strips are wider than the area
// that shows them.
void stripArea(TableBuilder &t)
{
    t.widget("scrollArea_CH", "QScrollArea", 115).policy(P::Ignored, P::Ignored).minimum(0, 230).ownSheet();
    t.content("scrollAreaWidgetContents_CH", "scrollArea_CH");
    t.layoutOn("scrollAreaWidgetContents_CH", "horizontalLayout", "QHBoxLayout", 3, {0, 0, 0, 0});
    for (int n = 1; n <= 16; ++n)
        t.widget(QStringLiteral("widget_CH%1").arg(n), "ChannelWindows", 1).minimum(120, 0);
    t.end();
}

// Puts the whole form together from top to bottom. The central column has five rows with stretches
// of 5, 6, 48, 40 and 44, which add up to 143; the first three come from the area functions and
// the last two from the nested rows below. The area functions leave the stack as they found it, so
// they can follow each other without any bookkeeping here.
QVector<FormObject> buildTables()
{
    TableBuilder t;
    // Has to be the first call, as centralWidget takes its parent from this level.
    t.window();
    t.widget("centralWidget", "QWidget").policy(P::Preferred, P::Preferred);
    t.layoutOn("centralWidget", "verticalLayout_38", "QVBoxLayout", 0, {0, 0, 0, 0});
    titleBar(t);
    topBar(t);
    curveArea(t);
    // The equaliser row: captions, bands, buttons and crossover panel at 1, 32, 2 and 4, of 39 in
    // all. Its right margin is given as 0, the other three stay at -1.
    t.nested("horizontalLayout_7", "QHBoxLayout", 40, 0, {-1, -1, 0, -1});
    captionColumn(t);
    bandColumns(t);
    equaliserButtons(t);
    crossoverPanel(t);
    t.end();
    // The lower row gives the main volume 11 parts and the channel strips 115, out of 126.
    t.nested("horizontalLayout_5", "QHBoxLayout", 44, 0);
    masterSection(t);
    stripArea(t);
    t.end();
    // Closes the central column. The window's level stays on the stack, which does no harm because
    // the builder ends with this function.
    t.end();
    return t.objects;
}

} // namespace

// Like the other setters, it returns the object itself, so that calls can be chained on the
// reference from the builder and change the stored record directly.
FormObject &FormObject::policy(QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    sizePolicy = QSizePolicy(horizontal, vertical);
    return *this;
}

FormObject &FormObject::minimum(int width, int height)
{
    minimumSize = QSize(width, height);
    return *this;
}

FormObject &FormObject::maximum(int width, int height)
{
    maximumSize = QSize(width, height);
    return *this;
}

// Sets equal lower and upper limits, so the size can't vary. The size policy is left alone: the
// band buttons record Preferred along with their fixed 18 by 18.
FormObject &FormObject::fixed(int width, int height)
{
    return minimum(width, height).maximum(width, height);
}

FormObject &FormObject::withFont(Font kind)
{
    font = kind;
    return *this;
}

// Replaces the alignment as a whole. Flags are not added to earlier ones, so a caller passes the
// horizontal and the vertical part together.
FormObject &FormObject::align(Qt::Alignment flags)
{
    alignment = flags;
    return *this;
}

// Takes the bare file name, such as Min.png, without a path. The icon is square, so one number
// gives both its width and its height.
FormObject &FormObject::withIcon(const QString &file, int size)
{
    icon = file;
    iconSize = QSize(size, size);
    return *this;
}

// Looks up the sheet under the object's own name, which must therefore be set already. An unknown
// name yields an empty string, not an error; the assertion stops a debug build in that case, while
// a build without assertions goes on with an empty sheet.
FormObject &FormObject::ownSheet()
{
    styleSheet = styleSheets().value(name);
    Q_ASSERT(!styleSheet.isEmpty());
    return *this;
}

FormObject &FormObject::explicitLeftToRight()
{
    leftToRight = true;
    return *this;
}

// Concerns layouts only, since the size constraint is a property of QLayout. On a widget or spacer
// record the value would have no counterpart.
FormObject &FormObject::noConstraint()
{
    constraint = QLayout::SetNoConstraint;
    return *this;
}

// The list is built during the first call and shared by all later ones. The initialisation of a
// local static runs once, even with several threads, and the constant reference keeps callers from
// changing the list for each other.
const QVector<FormObject> &mainFormObjects()
{
    static const QVector<FormObject> objects = buildTables();
    return objects;
}

// The same word as the container name in TableBuilder::window(), but a separate value: this is the
// title, the other one the parent name of the top objects.
QString designWindowTitle()
{
    return QStringLiteral("MainWindow");
}

// Texts by object name, 179 in all: 39 listed ones, 16 curve buttons and 4 for each of the 31
// bands. Combo boxes are absent, as their contents come from designEntries(). The literals are
// converted as UTF-8, so the source has to stay in that encoding for the Chinese captions to
// survive.
const QHash<QString, QString> &designTexts()
{
    static const QHash<QString, QString> texts = [] {
        // Widgets listed with an empty text differ from widgets that are left out: contains()
        // tells them apart, while value() returns an empty string for both.
        QHash<QString, QString> table = {
            {"label_Logo", "Logo"},
            {"pushButton_Mode", "D-VK300"},
            {"label_Sound_N", "当前音效:"},
            {"label_Sound_V", "自定义"},
            {"pushButton_Min", ""},
            {"pushButton_Max", ""},
            {"pushButton_Close", ""},
            {"label_scene", "预置"},
            {"toolButton_Load", "调用"},
            {"toolButton_Save", "存储"},
            {"label_Mian_Sound", "主音源"},
            {"label_Mix_Sound", "混响音源"},
            {"label_Mode", "模式选择"},
            {"toolButton_Mode", "功放+处理器模式"},
            {"toolButton_Bridge", "立体声"},
            {"toolButton_ReOutPut", "重置输出"},
            {"toolButton_Link", "输出联调"},
            {"toolButton_Connect", "未连接"},
            {"label_Bypass", "编号"},
            {"label_F", "频率"},
            {"label_Q", "Q值"},
            {"label_G", "增益"},
            {"toolButton_PEQ_Reset", "重置"},
            {"toolButton_PEQ_Recover", "直通"},
            {"toolButton_PEQ_GEQ", "参量"},
            {"label_Hcut", "高通滤波器"},
            {"label_HT", "类型"},
            {"label_HF", "频率"},
            {"lineEdit_H_Vol", "20Hz"},
            {"label_HS", "斜率"},
            {"label_Lcut", "低通滤波器"},
            {"label_LT", "类型"},
            {"label_LF", "频率"},
            {"lineEdit_L_Vol", "20Hz"},
            {"label_LS", "斜率"},
            {"label_MainV", "主音量"},
            {"lineEdit_Main_Vol", "关闭"},
            {"toolButton_Mute", ""},
            {"label_Unit", "单位"},
        };
        // The space in front of Out is part of the caption, so button 3 reads " Out3".
        for (int n = 1; n <= 16; ++n)
            table.insert(QStringLiteral("TB_Curve_%1").arg(n), QStringLiteral(" Out%1").arg(n));
        // The range must match the bands made by bandColumns(). Only the button's text depends on
        // the band; the frequency, Q and gain texts are the same in all 31 columns.
        for (int n = 1; n <= 31; ++n) {
            table.insert(QStringLiteral("toolButton_num%1").arg(n), QString::number(n));
            table.insert(QStringLiteral("lineEdit_Freq%1").arg(n), QStringLiteral("20000"));
            table.insert(QStringLiteral("lineEdit_Q%1").arg(n), QStringLiteral("2.201"));
            table.insert(QStringLiteral("lineEdit_Gain%1").arg(n), QStringLiteral("0.0"));
        }
        return table;
    }();
    return texts;
}

// Entries of the seven combo boxes by object name, in the order in which they are listed, so a
// position in a list is also the index of that entry. The shared lists are declared before the
// table because its initialiser copies from them.
const QHash<QString, QStringList> &designEntries()
{
    static const QStringList sources = {"高电平", "低电平", "蓝牙", "光纤", "同轴"};
    static const QStringList filterTypes = {"宁克-锐", "巴特沃斯", "贝塞尔"};
    // Up to 36 dB the index times 6 gives the slope, with OFF at index 0: index 4 is 24 dB. The
    // last step breaks the rule, as index 7 is 48 dB and not 42, so a slope can't be calculated
    // from its index throughout.
    static const QStringList slopes = {"OFF", "6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct", "36dB/Oct", "48dB/Oct"};
    static const QHash<QString, QStringList> entries = {
        {"comboBox_Main_Sound", sources},
        {"comboBox_Mix_Sound", sources + QStringList{"关闭"}},
        {"comboBox_HT", filterTypes},
        {"comboBox_HS", slopes},
        {"comboBox_LT", filterTypes},
        {"comboBox_LS", slopes},
        {"comboBox_DelayT", {"毫秒", "厘米", "英寸"}},
    };
    return entries;
}

// Lists 32 buttons by name: the 31 numbered band buttons in order, then the mute button. The names
// are built from the same pattern as in bandColumn(), so the two must stay in step.
const QStringList &clearedShortcuts()
{
    static const QStringList buttons = [] {
        QStringList names;
        for (int n = 1; n <= 31; ++n)
            names << QStringLiteral("toolButton_num%1").arg(n);
        // The operator returns a reference to the local list, but the lambda's deduced return type
        // is a value. The list is therefore copied out before the local one goes away.
        return names << QStringLiteral("toolButton_Mute");
    }();
    return buttons;
}
