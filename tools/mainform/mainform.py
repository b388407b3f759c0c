#!/usr/bin/python3
"""Writes mainwindow.ui, the main window's Designer form, from the tables below.

    /usr/bin/python3 tools/mainform/mainform.py          rewrites mainwindow.ui
    /usr/bin/python3 tools/mainform/mainform.py --check  fails if mainwindow.ui differs

The form holds 442 objects; holding them as tables keeps the form reviewable and the
file regular. Never edit mainwindow.ui by hand: change a table and run this again.
"""

import argparse
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

# The tests run this from the source tree, which must stay clean.
sys.dont_write_bytecode = True
from stylesheets import STYLE_SHEETS  # noqa: E402

FORM_FILE = pathlib.Path(__file__).resolve().parents[2] / "mainwindow.ui"
RESOURCE_FILE = "image/image.qrc"
IMAGE = ":/prefix/image/"
UNBOUNDED = 16777215

# The scroll areas go by another name of QScrollArea: uic makes the content of a QScrollArea
# without a parent and hands it over at the end, which styles everything in it twice. Under a
# name uic takes for no scroll area (hence the base class given) it passes the area to the
# content's constructor, which makes the content under the area's viewport, and the page method
# hands it over as before.
SCROLL_AREA = "ViewportScrollArea"
SCROLL_CONTENT = "ViewportContent"

PROMOTED = [
    # class, base class, header, page method
    ("CS_Slider", "QSlider", "controls/cs_slider.h", None),
    ("DLineEdit", "QLineEdit", "controls/dlineedit.h", None),
    ("DComboBox", "QComboBox", "controls/dcombobox.h", None),
    ("CTouchViewPEQ", "QWidget", "chart/ctouchviewpeq.h", None),
    ("ChannelWindows", "QWidget", "SHOW/channelwindows.h", None),
    (SCROLL_AREA, "QAbstractScrollArea", "controls/viewportcontent.h", "setWidget"),
    (SCROLL_CONTENT, "QWidget", "controls/viewportcontent.h", None),
]


# --- Settings -------------------------------------------------------------------------

class Prop:
    """One Designer property: its name, value element and value."""

    def __init__(self, name, kind, value, stdset=True):
        self.name, self.kind, self.value, self.stdset = name, kind, value, stdset


def policy(text):
    """A size policy written horizontal/vertical, "Preferred/Expanding"."""
    horizontal, vertical = text.split("/")
    return Prop("sizePolicy", "sizepolicy", (horizontal, vertical))


def minimum(width, height):
    return Prop("minimumSize", "size", (width, height))


def maximum(width, height):
    return Prop("maximumSize", "size", (width, height))


def geometry(width, height):
    return Prop("geometry", "rect", (0, 0, width, height))


def style(sheet=""):
    return Prop("styleSheet", "stylestring", sheet)


def icon(image):
    return Prop("icon", "iconset", IMAGE + image)


def icon_size(width, height):
    return Prop("iconSize", "size", (width, height))


def enum(name, value):
    return Prop(name, "enum", value)


def flag(name, value):
    return Prop(name, "bool", value)


def number(name, value):
    return Prop(name, "number", value)


def entries(count):
    """A combo box's entries, added empty; their texts are design texts below."""
    return Prop("entries", "entries", count)


# The form font: its only set attribute is the family.
FORM_FAMILY = "微软雅黑"
FORM_FONT = Prop("font", "font", [("family", FORM_FAMILY)])
NO_STYLE = style()
CENTER = Prop("alignment", "set", "Qt::AlignCenter")
RIGHT = Prop("alignment", "set", "Qt::AlignRight|Qt::AlignTrailing|Qt::AlignVCenter")
LEFT = Prop("alignment", "set", "Qt::AlignLeading|Qt::AlignLeft|Qt::AlignVCenter")
LEFT_TO_RIGHT = enum("layoutDirection", "Qt::LeftToRight")
NO_FILL = flag("autoFillBackground", False)
NOT_CHECKABLE = flag("checkable", False)
VERTICAL = enum("orientation", "Qt::Vertical")
TICKS = enum("tickPosition", "QSlider::TicksBothSides")

# Designer's order of properties within a widget.
PROPERTY_ORDER = [
    "enabled", "geometry", "sizePolicy", "minimumSize", "maximumSize", "font", "mouseTracking",
    "tabletTracking", "focusPolicy", "windowTitle", "layoutDirection", "autoFillBackground",
    "styleSheet", "verticalScrollBarPolicy", "horizontalScrollBarPolicy", "widgetResizable",
    "text", "icon", "iconSize", "shortcut", "checkable", "checked", "toolButtonStyle", "autoRaise",
    "arrowType", "alignment", "minimum", "maximum", "singleStep", "pageStep", "value",
    "orientation", "tickPosition",
]


# --- The tree ---------------------------------------------------------------------------

class Widget:
    def __init__(self, cls, name, settings, layout=None, content=None):
        self.cls, self.name, self.settings = cls, name, list(settings)
        self.layout, self.content = layout, content


class Layout:
    def __init__(self, cls, name, settings, items):
        self.cls, self.name, self.settings = cls, name, list(settings)
        self.items = items  # (object, stretch) pairs in layout order


class Spacer:
    def __init__(self, width, height, size_policy):
        self.width, self.height = width, height
        horizontal, vertical = size_policy.split("/")
        # Designer's spacers keep Minimum across their direction.
        if vertical == "Minimum" and horizontal != "Minimum":
            self.orientation, self.size_type = "Qt::Horizontal", horizontal
        else:
            self.orientation, self.size_type = "Qt::Vertical", vertical


def item(name, cls, stretch, size_policy, *settings, layout=None, content=None):
    """A widget of a layout table row; size_policy None keeps the class's own."""
    head = [policy(size_policy)] if size_policy else []
    return Widget(cls, name, head + list(settings), layout, content), stretch


def spacer(width, height, size_policy, stretch=0):
    return Spacer(width, height, size_policy), stretch


def box(cls, name, spacing, margins=None, items=(), extra=()):
    """margins are left, top, right, bottom; -1 keeps the style's default."""
    settings = [number("spacing", spacing)] + list(extra)
    if margins:
        for side, value in zip(("leftMargin", "topMargin", "rightMargin", "bottomMargin"), margins):
            if value != -1:
                settings.append(number(side, value))
    return Layout(cls, name, settings, list(items))


def hbox(name, spacing, margins=None, items=(), extra=()):
    return box("QHBoxLayout", name, spacing, margins, items, extra)


def vbox(name, spacing, margins=None, items=(), extra=()):
    return box("QVBoxLayout", name, spacing, margins, items, extra)


def nested(layout, stretch):
    return layout, stretch


# --- Row 1: the title bar -----------------------------------------------------------------

def title_bar():
    window_button = (NO_STYLE, icon_size(18, 18))
    layout = hbox("horizontalLayout_9", 3, (5, 0, 5, 0), [
        item("label_Logo", "QLabel", 4, "Ignored/Ignored", CENTER),
        item("pushButton_Mode", "QPushButton", 2, "Preferred/Preferred", FORM_FONT, NO_STYLE),
        item("menuBar", "QWidget", 6, "Preferred/Preferred"),
        spacer(40, 20, "Expanding/Minimum", 6),
        item("label_Sound_N", "QLabel", 2, "Fixed/Preferred", FORM_FONT, RIGHT),
        item("label_Sound_V", "QLabel", 2, None, FORM_FONT, LEFT),
        spacer(40, 20, "Expanding/Minimum", 14),
        item("pushButton_Min", "QPushButton", 1, "Expanding/Expanding", icon("Min.png"), *window_button),
        item("pushButton_Max", "QPushButton", 1, "Expanding/Expanding", icon("Max.png"), *window_button),
        item("pushButton_Close", "QPushButton", 1, "Expanding/Expanding", icon("Close.png"), *window_button),
    ])
    return item("TitleWidget", "QWidget", 5, "Preferred/Preferred", minimum(1225, 25),
                style(STYLE_SHEETS["TitleWidget"]), layout=layout)


# --- Row 2: the top bar -------------------------------------------------------------------

def top_bar():
    source = (FORM_FONT, LEFT_TO_RIGHT, NO_FILL, NO_STYLE)
    button = "Preferred/Preferred"
    layout = hbox("horizontalLayout_58", 8, (6, 8, 6, 7), [
        item("label_scene", "QLabel", 2, None, FORM_FONT, RIGHT),
        item("toolButton_Load", "QToolButton", 3, button, FORM_FONT, NO_STYLE),
        item("toolButton_Save", "QToolButton", 3, button, FORM_FONT, NO_STYLE),
        item("label_Mian_Sound", "QLabel", 4, None, FORM_FONT, RIGHT),
        item("comboBox_Main_Sound", "DComboBox", 4, button, *source, entries(5)),
        item("label_Mix_Sound", "QLabel", 4, None, FORM_FONT, RIGHT),
        item("comboBox_Mix_Sound", "DComboBox", 4, button, *source, entries(6)),
        item("label_Mode", "QLabel", 6, None, RIGHT),
        item("toolButton_Mode", "QToolButton", 6, button, FORM_FONT),
        spacer(34, 20, "Expanding/Minimum", 7),
        item("toolButton_Bridge", "QToolButton", 4, button, FORM_FONT, NO_STYLE),
        item("toolButton_ReOutPut", "QToolButton", 4, button, FORM_FONT),
        item("toolButton_Link", "QToolButton", 4, button, FORM_FONT),
        spacer(34, 20, "Expanding/Minimum", 2),
        item("toolButton_Connect", "QToolButton", 4, button, FORM_FONT, NO_STYLE, NOT_CHECKABLE,
             flag("checked", False)),
    ])
    return item("widget_T", "QWidget", 6, "Preferred/Preferred", minimum(1225, 35),
                style(STYLE_SHEETS["widget_T"]), layout=layout)


# --- Row 3: the curve area ----------------------------------------------------------------

# TB_Curve_1 alone states the defaults of its font and button settings.
CURVE_1_FONT = Prop("font", "font", [("family", FORM_FAMILY), ("weight", 50), ("italic", False),
                                     ("underline", False), ("strikeout", False), ("kerning", True)])
CURVE_1_EXTRA = (enum("focusPolicy", "Qt::TabFocus"), NO_STYLE, flag("autoRaise", False),
                 enum("arrowType", "Qt::NoArrow"))


def curve_button(n):
    font = CURVE_1_FONT if n == 1 else FORM_FONT
    extra = CURVE_1_EXTRA if n == 1 else ()
    return item(f"TB_Curve_{n}", "QToolButton", 0, "Preferred/Preferred", font, *extra,
                icon("Switch_Hide.png"), icon_size(18, 18),
                enum("toolButtonStyle", "Qt::ToolButtonTextBesideIcon"))


def curve_area():
    buttons = Widget(SCROLL_CONTENT, "scrollAreaWidgetContents", [geometry(72, 354), NO_STYLE],
                     layout=vbox("verticalLayout", 0, (0, 9, 0, 9),
                                 [curve_button(n) for n in range(1, 17)]))
    layout = hbox("horizontalLayout_6", 0, (3, 3, 3, 3), [
        item("widget_EQ_View", "CTouchViewPEQ", 14, None, minimum(0, 0),
             maximum(UNBOUNDED, UNBOUNDED), NO_STYLE),
        item("scrollArea_OUT", SCROLL_AREA, 1, None, flag("enabled", True),
             style(STYLE_SHEETS["scrollArea_OUT"]),
             enum("verticalScrollBarPolicy", "Qt::ScrollBarAsNeeded"),
             enum("horizontalScrollBarPolicy", "Qt::ScrollBarAlwaysOff"),
             flag("widgetResizable", True), content=buttons),
    ])
    return item("widget_EQ", "QWidget", 48, "Preferred/Preferred", minimum(0, 240),
                style(STYLE_SHEETS["widget_EQ"]), layout=layout)


# --- Row 4: captions, band columns, equaliser buttons, crossover ------------------------------

# Band N: its column layout and button-row layout. Nothing refers to these names.
BAND_LAYOUTS = {
    1: ("verticalLayout_3", "horizontalLayout_46"), 2: ("verticalLayout_5", "horizontalLayout_47"),
    3: ("verticalLayout_8", "horizontalLayout_48"), 4: ("verticalLayout_7", "horizontalLayout_79"),
    5: ("verticalLayout_6", "horizontalLayout_50"), 6: ("verticalLayout_9", "horizontalLayout_51"),
    7: ("verticalLayout_10", "horizontalLayout_52"), 8: ("verticalLayout_11", "horizontalLayout_53"),
    9: ("verticalLayout_12", "horizontalLayout_54"), 10: ("verticalLayout_13", "horizontalLayout_55"),
    11: ("verticalLayout_14", "horizontalLayout_56"), 12: ("verticalLayout_15", "horizontalLayout_57"),
    13: ("verticalLayout_16", "horizontalLayout_59"), 14: ("verticalLayout_18", "horizontalLayout_60"),
    15: ("verticalLayout_19", "horizontalLayout_61"), 16: ("verticalLayout_20", "horizontalLayout_62"),
    17: ("verticalLayout_21", "horizontalLayout_63"), 18: ("verticalLayout_22", "horizontalLayout_64"),
    19: ("verticalLayout_23", "horizontalLayout_65"), 20: ("verticalLayout_24", "horizontalLayout_67"),
    21: ("verticalLayout_25", "horizontalLayout_68"), 22: ("verticalLayout_41", "horizontalLayout_69"),
    23: ("verticalLayout_26", "horizontalLayout_70"), 24: ("verticalLayout_27", "horizontalLayout_71"),
    25: ("verticalLayout_28", "horizontalLayout_72"), 26: ("verticalLayout_29", "horizontalLayout_73"),
    27: ("verticalLayout_30", "horizontalLayout_74"), 28: ("verticalLayout_31", "horizontalLayout_75"),
    29: ("verticalLayout_32", "horizontalLayout_76"), 30: ("verticalLayout_39", "horizontalLayout_77"),
    31: ("verticalLayout_40", "horizontalLayout_78"),
}

# The three exceptions among the otherwise alike band columns.
BAND_FADER_POLICY = {1: "Ignored/Ignored", 3: "Ignored/Ignored"}
BAND_FREQUENCY_FONT = {24: Prop("font", "font", [("pointsize", 8)])}
BAND_BUTTON_EXTRA = {1: (NOT_CHECKABLE,)}


def band_column(n):
    column_name, row_name = BAND_LAYOUTS[n]
    frequency_font = (BAND_FREQUENCY_FONT[n],) if n in BAND_FREQUENCY_FONT else ()
    button_row = hbox(row_name, 0, items=[
        spacer(40, 20, "Expanding/Minimum"),
        item(f"toolButton_num{n}", "QToolButton", 0, "Preferred/Preferred", minimum(18, 18),
             maximum(18, 18), NO_STYLE, *BAND_BUTTON_EXTRA.get(n, ())),
        spacer(40, 20, "Expanding/Minimum"),
    ])
    column = vbox(column_name, 6, (0, 9, 0, 9), [
        nested(button_row, 1),
        item(f"lineEdit_Freq{n}", "DLineEdit", 1, "Ignored/Ignored", *frequency_font, NO_STYLE, CENTER),
        item(f"lineEdit_Q{n}", "DLineEdit", 1, "Ignored/Ignored", NO_STYLE, CENTER),
        item(f"lineEdit_Gain{n}", "DLineEdit", 1, "Ignored/Ignored", NO_STYLE, CENTER),
        item(f"verticalSlider_DB{n}", "CS_Slider", 5, BAND_FADER_POLICY.get(n, "Preferred/Expanding"),
             NO_STYLE, number("maximum", 240), number("pageStep", 1), number("value", 0),
             VERTICAL, TICKS),
    ])
    return item(f"widget_num_{n}", "QWidget", 0, "Ignored/Ignored", NO_STYLE, layout=column)


def caption_column():
    caption = ("Preferred/Preferred", FORM_FONT, CENTER)
    layout = vbox("verticalLayout_2", 6, (5, 9, 5, 9), [
        item("label_Bypass", "QLabel", 1, *caption),
        item("label_F", "QLabel", 1, *caption),
        item("label_Q", "QLabel", 1, *caption),
        item("label_G", "QLabel", 1, *caption),
        spacer(20, 106, "Minimum/Expanding", 5),
    ])
    return item("widget_eqName", "QWidget", 1, "Ignored/Ignored", minimum(55, 210),
                style(STYLE_SHEETS["widget_eqName"]), layout=layout)


def band_columns():
    layout = hbox("horizontalLayout_2", 2, (0, 0, 0, 0), [band_column(n) for n in range(1, 32)])
    return item("widget_eqParam", "QWidget", 32, None, minimum(0, 200),
                style(STYLE_SHEETS["widget_eqParam"]), layout=layout)


def equaliser_buttons():
    button = ("Ignored/Ignored", FORM_FONT)
    layout = vbox("verticalLayout_17", 0, (6, 0, 6, 0), [
        spacer(20, 32, "Minimum/Expanding", 2),
        item("toolButton_PEQ_Reset", "QToolButton", 1, *button),
        spacer(20, 40, "Minimum/Expanding", 2),
        item("toolButton_PEQ_Recover", "QToolButton", 1, *button, LEFT_TO_RIGHT, NO_STYLE),
        spacer(20, 40, "Minimum/Expanding", 2),
        item("toolButton_PEQ_GEQ", "QToolButton", 1, *button),
        spacer(20, 32, "Minimum/Expanding", 2),
    ])
    return item("widget_Bypass", "QWidget", 2, "Ignored/Ignored", minimum(60, 210),
                style(STYLE_SHEETS["widget_Bypass"]), layout=layout)


def crossover_row(name, label, control, control_class, *control_settings):
    return nested(hbox(name, 0, items=[
        item(label, "QLabel", 1, "Ignored/Ignored", FORM_FONT, CENTER),
        item(control, control_class, 2, "Ignored/Ignored", *control_settings),
    ]), 0)


def crossover_filter(name, caption, rows):
    """rows: type, frequency and slope as (layout, label, control) names."""
    (type_row, type_label, type_box), (frequency_row, frequency_label, edit), \
        (slope_row, slope_label, slope_box) = rows
    # comboBox_LT alone keeps the application font.
    type_font = () if type_box == "comboBox_LT" else (FORM_FONT,)
    selector = (LEFT_TO_RIGHT, NO_FILL, NO_STYLE)
    return nested(vbox(name, 5, items=[
        item(caption, "QLabel", 0, "Ignored/Ignored", FORM_FONT, CENTER),
        crossover_row(type_row, type_label, type_box, "DComboBox", *type_font, *selector, entries(3)),
        crossover_row(frequency_row, frequency_label, edit, "DLineEdit", FORM_FONT, NO_STYLE, CENTER),
        crossover_row(slope_row, slope_label, slope_box, "DComboBox", FORM_FONT, *selector, entries(8)),
    ]), 0)


def crossover_panel():
    layout = vbox("verticalLayout_34", 9, (9, 9, 9, 9), [
        crossover_filter("verticalLayout_33", "label_Hcut", [
            ("horizontalLayout_8", "label_HT", "comboBox_HT"),
            ("horizontalLayout_42", "label_HF", "lineEdit_H_Vol"),
            ("horizontalLayout_11", "label_HS", "comboBox_HS"),
        ]),
        crossover_filter("verticalLayout_35", "label_Lcut", [
            ("horizontalLayout_43", "label_LT", "comboBox_LT"),
            ("horizontalLayout_45", "label_LF", "lineEdit_L_Vol"),
            ("horizontalLayout_44", "label_LS", "comboBox_LS"),
        ]),
    ])
    return item("widget_LCut", "QWidget", 4, "Preferred/Preferred", minimum(130, 200),
                style(STYLE_SHEETS["widget_LCut"]), layout=layout)


def band_row():
    return nested(hbox("horizontalLayout_7", 0, (-1, -1, 0, -1), [
        caption_column(), band_columns(), equaliser_buttons(), crossover_panel(),
    ]), 40)


# --- Row 5: master section and strip area ------------------------------------------------------

def master_section():
    mute_row = hbox("horizontalLayout_3", 0, items=[
        spacer(40, 20, "Expanding/Minimum", 1),
        item("toolButton_Mute", "QToolButton", 4, "Ignored/Ignored", NO_STYLE),
        spacer(40, 20, "Expanding/Minimum", 1),
    ])
    level = vbox("verticalLayout_36", 0, (0, 0, 0, 0), [
        spacer(17, 13, "Minimum/Ignored", 1),
        item("lineEdit_Main_Vol", "DLineEdit", 1, "Preferred/Preferred", FORM_FONT, NO_STYLE, CENTER),
        spacer(17, 13, "Minimum/Ignored", 4),
        nested(mute_row, 1),
    ])
    fader = item("verticalSlider_Vol", "CS_Slider", 2, "Preferred/Preferred",
                 flag("mouseTracking", False), flag("tabletTracking", False), LEFT_TO_RIGHT, NO_FILL,
                 NO_STYLE, number("maximum", 66), number("singleStep", 1), number("pageStep", 1),
                 number("value", 0), VERTICAL, TICKS)
    level_and_fader = hbox("horizontalLayout_4", 0, (-1, -1, -1, 0), [nested(level, 3), fader],
                           extra=[enum("sizeConstraint", "QLayout::SetNoConstraint")])
    unit = vbox("verticalLayout_4", 5, items=[
        item("label_Unit", "QLabel", 1, "Ignored/Ignored", FORM_FONT, CENTER),
        item("comboBox_DelayT", "DComboBox", 1, "Ignored/Ignored", FORM_FONT, LEFT_TO_RIGHT, NO_FILL,
             NO_STYLE, entries(3)),
    ])
    layout = vbox("verticalLayout_37", 9, (-1, -1, 9, 7), [
        item("label_MainV", "QLabel", 1, "Preferred/Preferred", FORM_FONT, CENTER),
        nested(level_and_fader, 6),
        nested(unit, 2),
    ])
    return item("widget_M_Vol", "QWidget", 11, "Preferred/Preferred", minimum(110, 230),
                style(STYLE_SHEETS["widget_M_Vol"]), layout=layout)


def strip_area():
    strips = Widget(SCROLL_CONTENT, "scrollAreaWidgetContents_CH", [geometry(1965, 215)],
                    layout=hbox("horizontalLayout", 3, (0, 0, 0, 0), [
                        item(f"widget_CH{n}", "ChannelWindows", 1, None, minimum(120, 0), NO_STYLE)
                        for n in range(1, 17)]))
    return item("scrollArea_CH", SCROLL_AREA, 115, "Ignored/Ignored", minimum(0, 230),
                style(STYLE_SHEETS["scrollArea_CH"]),
                enum("verticalScrollBarPolicy", "Qt::ScrollBarAlwaysOff"),
                enum("horizontalScrollBarPolicy", "Qt::ScrollBarAsNeeded"),
                flag("widgetResizable", True), content=strips)


def master_row():
    return nested(hbox("horizontalLayout_5", 0, items=[master_section(), strip_area()]), 44)


def central_widget():
    rows = vbox("verticalLayout_38", 0, (0, 0, 0, 0), [
        title_bar(), top_bar(), curve_area(), band_row(), master_row(),
    ])
    return Widget("QWidget", "centralWidget", [policy("Preferred/Preferred"), NO_STYLE], layout=rows)


# --- Design texts: the translation call shows them until the window sets its own -------------

SLOPES = ["OFF", "6dB/Oct", "12dB/Oct", "18dB/Oct", "24dB/Oct", "30dB/Oct", "36dB/Oct", "48dB/Oct"]
SOURCES = ["高电平", "低电平", "蓝牙", "光纤", "同轴"]
FILTER_TYPES = ["宁克-锐", "巴特沃斯", "贝塞尔"]

WINDOW_TITLE = "MainWindow"

TEXTS = {
    "label_Logo": "Logo",
    "pushButton_Mode": "D-VK300",
    "label_Sound_N": "当前音效:",
    "label_Sound_V": "自定义",
    "pushButton_Min": "",
    "pushButton_Max": "",
    "pushButton_Close": "",
    "label_scene": "预置",
    "toolButton_Load": "调用",
    "toolButton_Save": "存储",
    "label_Mian_Sound": "主音源",
    "label_Mix_Sound": "混响音源",
    "label_Mode": "模式选择",
    "toolButton_Mode": "功放+处理器模式",
    "toolButton_Bridge": "立体声",
    "toolButton_ReOutPut": "重置输出",
    "toolButton_Link": "输出联调",
    "toolButton_Connect": "未连接",
    "label_Bypass": "编号",
    "label_F": "频率",
    "label_Q": "Q值",
    "label_G": "增益",
    "toolButton_PEQ_Reset": "重置",
    "toolButton_PEQ_Recover": "直通",
    "toolButton_PEQ_GEQ": "参量",
    "label_Hcut": "高通滤波器",
    "label_HT": "类型",
    "label_HF": "频率",
    "lineEdit_H_Vol": "20Hz",
    "label_HS": "斜率",
    "label_Lcut": "低通滤波器",
    "label_LT": "类型",
    "label_LF": "频率",
    "lineEdit_L_Vol": "20Hz",
    "label_LS": "斜率",
    "label_MainV": "主音量",
    "lineEdit_Main_Vol": "关闭",
    "toolButton_Mute": "",
    "label_Unit": "单位",
}
TEXTS.update({f"TB_Curve_{n}": f" Out{n}" for n in range(1, 17)})
for band in range(1, 32):
    TEXTS.update({f"toolButton_num{band}": str(band), f"lineEdit_Freq{band}": "20000",
                  f"lineEdit_Q{band}": "2.201", f"lineEdit_Gain{band}": "0.0"})

ENTRY_TEXTS = {
    "comboBox_Main_Sound": SOURCES,
    "comboBox_Mix_Sound": SOURCES + ["关闭"],
    "comboBox_HT": FILTER_TYPES,
    "comboBox_HS": SLOPES,
    "comboBox_LT": FILTER_TYPES,
    "comboBox_LS": SLOPES,
    "comboBox_DelayT": ["毫秒", "厘米", "英寸"],
}

# Buttons whose shortcut the design texts clear.
EMPTY_SHORTCUTS = [f"toolButton_num{n}" for n in range(1, 32)] + ["toolButton_Mute"]


# --- Writing the Designer file ----------------------------------------------------------------

def sub(parent, tag, text=None, **attributes):
    element = ET.SubElement(parent, tag, attributes)
    if text is not None:
        element.text = text
    return element


def xml_value(value):
    if isinstance(value, bool):
        return "true" if value else "false"
    return str(value)


def write_value(parent, prop):
    kind, value = prop.kind, prop.value
    if kind in ("number", "enum", "set"):
        sub(parent, kind, xml_value(value))
    elif kind == "bool":
        sub(parent, "bool", xml_value(value))
    elif kind == "string":
        sub(parent, "string", value or None)
    elif kind == "stylestring":
        sub(parent, "string", value or None, notr="true")
    elif kind == "size":
        element = sub(parent, "size")
        sub(element, "width", str(value[0]))
        sub(element, "height", str(value[1]))
    elif kind == "rect":
        element = sub(parent, "rect")
        for tag, coordinate in zip(("x", "y", "width", "height"), value):
            sub(element, tag, str(coordinate))
    elif kind == "sizepolicy":
        element = sub(parent, "sizepolicy", hsizetype=value[0], vsizetype=value[1])
        sub(element, "horstretch", "0")
        sub(element, "verstretch", "0")
    elif kind == "font":
        element = sub(parent, "font")
        for tag, attribute in value:
            sub(element, tag, xml_value(attribute))
    elif kind == "iconset":
        element = sub(parent, "iconset", resource=RESOURCE_FILE)
        sub(element, "normaloff", value).tail = value
    else:
        raise ValueError(f"unknown property kind {kind}")


def write_property(parent, prop):
    attributes = {"name": prop.name}
    if not prop.stdset:
        attributes["stdset"] = "0"
    write_value(sub(parent, "property", **attributes), prop)


def design_settings(widget, used):
    """The widget's properties with its design texts, in Designer's order."""
    # An explicitly empty style sheet is the same as none, but uic's call to set it restyles the
    # widget under its parents' sheets: the file leaves those out.
    settings = [s for s in widget.settings
                if s.kind != "entries" and not (s.kind == "stylestring" and not s.value)]
    if widget.name in TEXTS:
        used.add(widget.name)
        settings.append(Prop("text", "string", TEXTS[widget.name]))
    if widget.name in EMPTY_SHORTCUTS:
        settings.append(Prop("shortcut", "string", ""))
    return sorted(settings, key=lambda s: PROPERTY_ORDER.index(s.name))


def write_entries(element, widget, used):
    counts = [s.value for s in widget.settings if s.kind == "entries"]
    if not counts:
        return
    texts = ENTRY_TEXTS[widget.name]
    if len(texts) != counts[0]:
        raise ValueError(f"{widget.name}: {counts[0]} entries, {len(texts)} texts")
    used.add(widget.name)
    for text in texts:
        write_property(sub(element, "item"), Prop("text", "string", text))


class Writer:
    def __init__(self):
        self.spacers = {"Qt::Horizontal": 0, "Qt::Vertical": 0}
        self.texts_used = set()
        self.entries_used = set()

    def widget(self, parent, widget, in_layout=False):
        attributes = {"class": widget.cls, "name": widget.name}
        # Designer marks the plain widgets it places, telling them from its own layout holders,
        # whose missing margins uic would write as 0 instead of the style's.
        if widget.cls in ("CTouchViewPEQ", "ChannelWindows") or (widget.cls == "QWidget" and in_layout):
            attributes["native"] = "true"
        element = sub(parent, "widget", **attributes)
        for prop in design_settings(widget, self.texts_used):
            write_property(element, prop)
        write_entries(element, widget, self.entries_used)
        if widget.content:
            self.widget(element, widget.content)
        if widget.layout:
            self.layout(element, widget.layout)

    def layout(self, parent, layout):
        attributes = {"class": layout.cls, "name": layout.name}
        stretches = [stretch for _, stretch in layout.items]
        if any(stretches):
            attributes["stretch"] = ",".join(str(s) for s in stretches)
        element = sub(parent, "layout", **attributes)
        for prop in layout.settings:
            write_property(element, prop)
        for child, _ in layout.items:
            slot = sub(element, "item")
            if isinstance(child, Widget):
                self.widget(slot, child, in_layout=True)
            elif isinstance(child, Layout):
                self.layout(slot, child)
            else:
                self.spacer(slot, child)

    def spacer(self, parent, spacer_):
        self.spacers[spacer_.orientation] += 1
        count = self.spacers[spacer_.orientation]
        base = "horizontalSpacer" if spacer_.orientation == "Qt::Horizontal" else "verticalSpacer"
        element = sub(parent, "spacer", name=base if count == 1 else f"{base}_{count}")
        write_property(element, enum("orientation", spacer_.orientation))
        write_property(element, enum("sizeType", f"QSizePolicy::{spacer_.size_type}"))
        write_property(element, Prop("sizeHint", "size", (spacer_.width, spacer_.height), stdset=False))


def build_form():
    root = ET.Element("ui", version="4.0")
    sub(root, "class", "MainWindow")
    window = sub(root, "widget", **{"class": "QMainWindow", "name": "MainWindow"})
    write_property(window, geometry(1250, 750))
    write_property(window, minimum(0, 0))
    write_property(window, Prop("windowTitle", "string", WINDOW_TITLE))
    writer = Writer()
    writer.widget(window, central_widget())
    unused = (set(TEXTS) - writer.texts_used) | (set(ENTRY_TEXTS) - writer.entries_used)
    if unused:
        raise ValueError(f"design texts for objects the form lacks: {sorted(unused)}")
    custom = sub(root, "customwidgets")
    for cls, base, header, page_method in PROMOTED:
        entry = sub(custom, "customwidget")
        sub(entry, "class", cls)
        sub(entry, "extends", base)
        sub(entry, "header", header)
        if page_method:
            sub(entry, "addpagemethod", page_method)
    sub(sub(root, "resources"), "include", location=RESOURCE_FILE)
    sub(root, "connections")
    ET.indent(root, space=" ")
    # Designer closes empty elements without a blank; text holds no "<", so this meets tags only.
    body = re.sub(r"(<[^<>]*?) />", r"\1/>", ET.tostring(root, encoding="unicode"))
    return '<?xml version="1.0" encoding="UTF-8"?>\n' + body + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="compare with mainwindow.ui, write nothing")
    arguments = parser.parse_args()
    form = build_form()
    if arguments.check:
        if not FORM_FILE.exists() or FORM_FILE.read_text(encoding="utf-8") != form:
            sys.exit(f"{FORM_FILE} differs from what {pathlib.Path(__file__).name} writes: run it again")
        return
    FORM_FILE.write_text(form, encoding="utf-8")


if __name__ == "__main__":
    main()
