#pragma once

#include <QWidget>

// Placeholder until the real window lands: two file lists and their commands.
class MainWindow : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
};
