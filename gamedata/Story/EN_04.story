ending 304 normal scene 4 about "엔딩: 엇갈린 새벽 — 석진" after 107 needs 10712

@music SORROW
@bg POLICE
@effect fade-in
오전 7시, 서해경찰서.
석진 (13, stand): {0}, 나는 아니야. 정말이야.
지호 (13, stand): 압니다, 선배님. 곧 풀려나실 거예요. 증거가 없으니까요.
증거가 없기는 국장도 마찬가지였다. 그는 조용히 경찰서를 빠져나갔다.
@sound metal_creak
@vibrate
@effect shake
그 시각, 등대산 송신탑은 예정대로 무너졌다.
연화 (11): 내가 틀렸어. 엉뚱한 사람을 의심하는 사이에, 진짜 범인은…….
@effect fade-out
엇갈린 새벽이 지나가고, 월평동의 아침은 아무 일도 없었다는 듯 밝아 왔다.
