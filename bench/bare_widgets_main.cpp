// The floor for the window: a bare Qt Widgets window of the reader's size
// with two tabs and the same eleven chapter buttons, nothing else.

#include <QApplication>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    static const char *const captions[] = {
        "Знакомство с программной средой Delphi",
        "Стандартные компоненты",
        "Компоненты закладки Additional",
        "Закладка компонент Win32.",
        "Закладка компонент Win3.1",
        "Вкладка System",
        "Вкладка Dialogs",
        "Вкладка Samples",
        "Работа с БД",
        "Разные",
        "Вкладка IndyClients",
    };
    QTabWidget window;
    window.setWindowTitle(QStringLiteral("Form2"));
    window.setDocumentMode(true);
    auto *contents = new QWidget;
    auto *column = new QVBoxLayout(contents);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const char *caption : captions) {
        auto *button = new QPushButton(QString::fromUtf8(caption));
        button->setFixedHeight(40);
        column->addWidget(button);
    }
    column->addStretch();
    window.addTab(contents, QStringLiteral("Оглавление"));
    window.addTab(new QWidget, QStringLiteral("Содержание"));
    window.resize(364, 480);
    window.show();
    return QApplication::exec();
}
