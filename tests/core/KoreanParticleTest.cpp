/*
 * Checks the choice of Korean particles, first directly for a word and a pair, then through text
 * formatting. The form depends on how the last syllable sounds, so the tables mix plain words with
 * quotes, colour tags, digits and Latin letters.
 */
#include "core/KoreanParticle.h"
#include "core/TextManager.h"

#include <gtest/gtest.h>

TEST(KoreanParticleTest, PicksTheFormThatFitsTheLastSyllable) {
    struct Case {
        const char* word;
        const char* pair;
        const char* fit;
    };
    // Pairs name the form after a final consonant first. 으로/로 is special: a final ㄹ takes 로 as a
    // vowel does, hence 서울 with 로 but 옥상 with 으로. Digits and letters go by their Korean reading,
    // so 3 (삼) takes 을 and 2 (이) takes 가.
    const Case cases[] = {
        {"손님", "을/를", "을"},        {"사과", "을/를", "를"},       {"\"달빛 손님\"", "을/를", "을"},
        {"[E9A23B]열쇠[-]", "을/를", "를"}, {"서윤", "이/가", "이"},     {"지우", "이/가", "가"},
        {"형사", "은/는", "는"},        {"단서", "은/는", "는"},       {"사건", "은/는", "은"},
        {"클로버", "과/와", "와"},      {"열쇠 묶음", "과/와", "과"}, {"부두", "으로/로", "로"},
        {"서울", "으로/로", "로"},      {"옥상", "으로/로", "으로"},   {"3", "을/를", "을"},
        {"2", "이/가", "가"},           {"10", "을/를", "을"},         {"MB", "을/를", "를"},
        {"PD님", "이/가", "이"},        {"HTML", "을/를", "을"},
    };
    for (const Case& c : cases) EXPECT_EQ(KoreanParticle::Pick(c.word, c.pair), c.fit) << c.word << " " << c.pair;
}

TEST(KoreanParticleTest, TextsWithAPlaceholderGetTheFittingParticle) {
    struct Case {
        const char* text;
        const char* arg;
        const char* shown;
    };
    // Texts may write the two forms in either order, and (으)로 brackets just the optional syllable.
    // A placeholder followed by no pair, as in {0}개, is filled in and nothing else changes.
    const Case cases[] = {
        {"외전 \"{0}\"을(를) 구매할까요?", "달빛 손님", "외전 \"달빛 손님\"을 구매할까요?"},
        {"외전 \"{0}\"을(를) 구매할까요?", "새벽 라디오", "외전 \"새벽 라디오\"를 구매할까요?"},
        {"\"{0}\"를(을) 보면 열려요.", "마지막 방송", "\"마지막 방송\"을 보면 열려요."},
        {"{0}이(가) 도착했어요.", "우편", "우편이 도착했어요."},
        {"{0}이(가) 도착했어요.", "편지", "편지가 도착했어요."},
        {"{0}은(는) 어디에?", "열쇠", "열쇠는 어디에?"},
        {"{0}와(과) 함께", "지호", "지호와 함께"},
        {"{0}와(과) 함께", "한 형사님", "한 형사님과 함께"},
        {"{0}(으)로 가요.", "부두", "부두로 가요."},
        {"{0}(으)로 가요.", "옥상", "옥상으로 가요."},
        {"{0}(으)로 가요.", "지하철", "지하철로 가요."},
        {"클로버 {0}개를 받았어요.", "30", "클로버 30개를 받았어요."},
        // A symbol gives nothing to read: both forms stay.
        {"{0}을(를)", "★", "★을(를)"},
    };
    for (const Case& c : cases) EXPECT_EQ(TextManager::Format(c.text, {c.arg}), c.shown) << c.text << " / " << c.arg;
}
