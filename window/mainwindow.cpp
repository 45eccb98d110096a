#include "window/mainwindow.h"

#include "platform/filelist.h"
#include "transfer/commands.h"
#include "transfer/panemodel.h"

#include <QGridLayout>
#include <QPushButton>

MainWindow::MainWindow(QWidget *parent)
    : QWidget(parent)
{
    auto *file1 = new FileList(this);
    auto *file2 = new FileList(this);
    auto *panes = new PaneModel(file1, file2);
    auto *grid = new QGridLayout(this);
    grid->addWidget(file1, 0, 0, 1, 3);
    grid->addWidget(file2, 0, 3, 1, 3);
    int column = 0;
    for (int pane : {1, 2}) {
        const std::pair<const char *, void (*)(const PaneModel &, int)> commands[] = {
            {"Copy", transfer::copy}, {"Move", transfer::move}, {"Erase", transfer::erase}};
        for (auto [caption, command] : commands) {
            auto *button = new QPushButton(QString::fromLatin1(caption), this);
            connect(button, &QPushButton::clicked, this, [=] { command(*panes, pane); });
            grid->addWidget(button, 1, column++);
        }
    }
}
