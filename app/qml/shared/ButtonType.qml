// The kinds of buttons; each has one style.
import QtQuick

QtObject {
    enum Kind { Main, Ghost, Disabled, Link }
}
