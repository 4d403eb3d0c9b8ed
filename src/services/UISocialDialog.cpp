/*
 * Runs one dialog layer in two forms, sign-in with a name field and compose with a picture. Open
 * provides the layer, then ShowSignIn or ShowCompose stores its answer callback and switches the
 * matching parts on. The buttons and the back key go through Answer, and a closing from elsewhere
 * goes through DisposeObject. Both take the callbacks out of the members first, so whichever runs
 * first answers and the other finds nothing.
 */
#include "services/UISocialDialog.h"

#include "core/GameManager.h"
#include "core/TextManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Node.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UITexture.h"

NM_REGISTER_COMPONENT(UISocialDialog);

namespace {
const char* kPREFAB = "Prefabs/UI/Social/UISocialDialog";

// Gives an empty reference when the node or its component is missing; the users of these
// references test them before use.
template <class T>
Ref<T> At(Node* root, std::string_view path) {
    Node* n = root->Find(path);
    return Ref<T>(n ? n->GetComponent<T>() : nullptr);
}
}  // namespace

void UISocialDialog::Initialization() {
    ZpLayer::Initialization();
    EscapeEvent = true;
    Node* n = GetNode();
    m_LabelOfTitle = At<UILabel>(n, "Root/LabelTitle");
    m_LabelOfMessage = At<UILabel>(n, "Root/LabelMessage");
    m_InputOfName = At<UIInput>(n, "Root/Name/Input");
    m_TextureOfPicture = At<UITexture>(n, "Root/Picture");
    m_RootOfName = Ref<Node>(n->Find("Root/Name"));
    AddHandler("OnBtnOk", [this] { OnBtnOk(); });
    AddHandler("OnBtnCancel", [this] { OnBtnCancel(); });
}

UISocialDialog* UISocialDialog::Open() {
    GameManager* gm = GameManager::Instance();
    // A dialog that is already up is used again instead of stacking a second one.
    if (!gm->HasKey<UISocialDialog>()) gm->Push<UISocialDialog>(kPREFAB);
    return gm->GetObject<UISocialDialog>();
}

void UISocialDialog::ShowSignIn(const std::string& provider, std::function<void(std::optional<std::string>)> answer) {
    // Clearing the other form's callback leaves one kind of answer pending, so Answer needs no
    // flag to tell the forms apart.
    m_ComposeAnswer = nullptr;
    m_SignInAnswer = std::move(answer);
    if (UILabel* t = m_LabelOfTitle.Get()) t->SetText(provider);
    if (UILabel* m = m_LabelOfMessage.Get()) m->SetText(TextManager::Instance()->GetLocalText(40075));
    if (Node* r = m_RootOfName.Get()) r->SetActive(true);
    if (UIInput* i = m_InputOfName.Get()) i->SetValue("");
    if (UITexture* p = m_TextureOfPicture.Get()) p->GetNode()->SetActive(false);
    Show();
}

void UISocialDialog::ShowCompose(const std::string& provider, std::shared_ptr<Texture> picture, const std::string& message,
                                 std::function<void(bool)> answer) {
    m_SignInAnswer = nullptr;
    m_ComposeAnswer = std::move(answer);
    if (UILabel* t = m_LabelOfTitle.Get()) t->SetText(provider);
    if (UILabel* m = m_LabelOfMessage.Get()) m->SetText(message);
    if (Node* r = m_RootOfName.Get()) r->SetActive(false);
    if (UITexture* p = m_TextureOfPicture.Get()) {
        p->mainTexture = std::move(picture);
        // Tests mainTexture because picture has just been moved from. A post without a picture
        // hides the node.
        p->GetNode()->SetActive(p->mainTexture != nullptr);
    }
    Show();
}

void UISocialDialog::OnBtnOk() { Answer(true); }
void UISocialDialog::OnBtnCancel() { Answer(false); }

void UISocialDialog::Answer(bool ok) {
    // The callbacks must leave the members before the Pop below: if the pop disposes the layer,
    // DisposeObject would otherwise report them as cancelled. The explicit nulls are needed
    // because a moved-from std::function has an unspecified state.
    auto signIn = std::move(m_SignInAnswer);
    auto compose = std::move(m_ComposeAnswer);
    m_SignInAnswer = nullptr;
    m_ComposeAnswer = nullptr;
    // Read before the pop, while the input field is still there.
    std::string name = m_InputOfName ? m_InputOfName->GetValue() : std::string();
    GameManager::Instance()->Pop<UISocialDialog>();
    // OK with an empty name counts as a cancel and gives nullopt.
    if (signIn) signIn(ok && !name.empty() ? std::optional<std::string>(name) : std::nullopt);
    if (compose) compose(ok);
}

void UISocialDialog::DisposeObject() {
    // Closed from outside (sign-out clears the stack): a pending answer counts as cancelled.
    auto signIn = std::move(m_SignInAnswer);
    auto compose = std::move(m_ComposeAnswer);
    m_SignInAnswer = nullptr;
    m_ComposeAnswer = nullptr;
    if (signIn) signIn(std::nullopt);
    if (compose) compose(false);
    ZpLayer::DisposeObject();
}
