ending 305 normal scene 4 about "엔딩: 엇갈린 새벽 — 원식" after 107 needs 10713

@music SORROW
@bg POLICE
@effect fade-in
오전 7시, 서해경찰서 조사실 앞.
원식 (11, stand): 이십 년 전에도 나는 늦었지. 이번에도 늦었나 보네.
연화 (11): 기사님, 죄송해요. 제가…….
원식 (12, stand): 괜찮아. 아가씨 탓이 아니야. 그 아가씨를 찾았으면 됐지.
원식 씨는 오후가 되어서야 풀려났다. 그사이 국장은 철거 현장에서 태연히 기자들을 맞았다.
@sound metal_creak
@vibrate
@effect shake
송신탑이 무너지는 소리가 라디오 생중계로 흘러나왔다.
@effect fade-out
그날 이후, 나는 새벽 택시를 볼 때마다 고개를 숙였다.
