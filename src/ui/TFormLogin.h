/*
 * Declares the login window, which also keeps the current style's index and name for other windows
 * and tells through attemptFinished() when an attempt has ended.
 */
#pragma once

#include <QWidget>

#include <memory>

namespace Ui { class TFormLogin; }
struct AppContext;

// The account login window, the first window of the program.
class TFormLogin : public QWidget
{
    Q_OBJECT
public:
    explicit TFormLogin(AppContext& app, QWidget* parent = nullptr);
    // Defined in the source file, where Ui::TFormLogin is complete, as unique_ptr needs the full
    // type to delete it.
    ~TFormLogin() override;

    int styleIndex() const { return m_styleIndex; }
    QString styleName() const { return m_styleName; }
    QString loginText() const;
    bool isAttempting() const { return m_attempting; }

signals:
    void attemptFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormShow();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    AppContext& m_app;
    std::unique_ptr<Ui::TFormLogin> m_ui;
    int m_styleIndex = 1;
    QString m_styleName;
    bool m_attempting = false;
};
