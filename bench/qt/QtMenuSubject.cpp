// The comparison for bench/x11.cpp: a Qt 5 window whose right click opens a QMenu of 13 items,
// as the tool menu of the sample form has. Writes the menu-relative rectangles of its second and
// third items to the file named by its argument, so the benchmark knows where to hover.
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTextStream>
#include <QWidget>

namespace {

class Subject : public QWidget {
public:
    Subject() {
        const char* captions[] = {"Edit", "Cut", "Copy", "Paste", "-", "Select All", "Search", "Replace", "-",
                                  "Enabled", "Configuration", "Properties", "Help"};
        for (const char* c : captions) {
            if (QString(c) == "-")
                menu_.addSeparator();
            else
                menu_.addAction(c);
        }
        setWindowTitle("Qt menu");
        resize(486, 364);
        move(0, 0);
    }
    QMenu& Menu() { return menu_; }

protected:
    void contextMenuEvent(QContextMenuEvent* e) override { menu_.popup(e->globalPos()); }

private:
    QMenu menu_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // --bar: a main window with a menu bar of four menus, for the start-up comparison.
    if (argc > 1 && QString(argv[1]) == "--bar") {
        QMainWindow window;
        const char* menus[] = {"&File", "&Edit", "&View", "&Help"};
        for (const char* m : menus) {
            QMenu* menu = window.menuBar()->addMenu(m);
            for (const char* c : {"New", "Open", "Save", "Close"}) menu->addAction(c);
        }
        window.setWindowTitle("Qt menu bar");
        window.resize(486, 364);
        window.move(0, 0);
        window.show();
        return app.exec();
    }
    Subject w;
    w.show();
    if (argc > 1) {
        w.Menu().ensurePolished();
        w.Menu().adjustSize();
        QFile f(argv[1]);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QTextStream out(&f);
            const auto actions = w.Menu().actions();
            for (int i : {1, 2}) {
                const QRect r = w.Menu().actionGeometry(actions[i]);
                out << r.x() << " " << r.y() << " " << r.width() << " " << r.height() << "\n";
            }
        }
    }
    return app.exec();
}
