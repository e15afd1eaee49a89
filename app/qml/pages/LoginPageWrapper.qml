// The login route: the horizontal or vertical login page, chosen when it is built.
import QtQuick
import Kiosk

Item {
    component Horizontal: LoginPage {}
    component Vertical: Logink21vPage {}
    TwoLooks {
        horizontal: Component { Horizontal {} }
        vertical: Component { Vertical {} }
    }
}
