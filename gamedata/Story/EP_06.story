episode 106 scene 6 next 7 about "불 꺼진 송신탑. 그을린 벽 너머에서 누군가 신호를 보내고 있다."
bad 404 scene 3

@music MYSTERY
@sound metal_creak
@bg TOWER_INSIDE
@effect fade-in
송신탑 1층 송출실. 검게 그을린 벽 틈으로 새벽빛이 조금씩 스며들고 있었다.
@effect dark
전기는 끊겨 있었다. 손전등 불빛이 먼지 속을 천천히 훑었다.
@cut 107
불탄 책상 위에 물건 두 개가 놓여 있었다. 누군가 일부러 꺼내 둔 것처럼.
지호 (14, stand): 미래 씨가 찾아 둔 걸까.
@cut check
연화 (10): 하나만 챙길 수 있겠어. 선반이 곧 무너질 것 같아.
choice 1061
option 10611 "운행 일지" picture IMG_LOGBOOK
    @effect highlight
    @cut 108 check
    일지의 마지막 페이지. "02:40 차단기 내림 — 강대호. 03:10 화재 발생. 03:15 차단기 복구 — 강대호."
    지호 (6, stand): 불이 나기 30분 전에 안전 차단기를 내렸어. 그리고 불이 난 뒤에 다시 올렸고.
    연화 (13): 사고가 아니었어. 처음부터.
option 10612 "녹음 릴" picture IMG_REEL
    @sound tape_click
    @effect recall
    릴에는 "마지막 방송"이라고 적혀 있었다. 휴대용 플레이어에 걸자 낯선 여자의 목소리가 흘러나왔다.
    @effect recall
    "……오늘 밤 사연은 제 딸에게 보냅니다. 미래야, 달이 뜨면 엄마가 표시를 남길게."
    연화 (11): 미래 씨 어머니 목소리…….
@sound bell
그때 발밑에서 쇠붙이를 두드리는 소리가 들렸다. 세 번, 그리고 또 세 번.
연화 (10): 아래야! 지하에 누가 있어!
지하로 내려가는 길은 두 갈래였다. 벽에 붙은 녹슨 사다리, 그리고 어둠 속 어딘가에 있을 계단.
choice 1062
option 10621 "녹슨 사다리로 내려간다" bad 404
    @sound metal_creak
    @vibrate
    @effect shake
    세 번째 발판에서 사다리가 비명을 질렀다.
    @effect dark
    손이 미끄러졌다. 손전등이 먼저 떨어져 꺼졌다.
    @effect fade-out
    끝없는 밤이 나를 삼켰다.
    end
option 10622 "어둠 속에서 계단을 찾는다"
    벽을 더듬어 가다 보니, 그을린 문 뒤로 좁은 계단이 나타났다.
option 10623 "석진에게 전화해 길을 묻는다" price 2
    @sound phone_ring
    석진 (14): (전화) 송출실 뒤편 배전반 옆에 비상계단이 있어. 20년 전 도면 그대로라면.
    연화 (2): 고마워요, 선배. 찾았어요!
@sound door
@effect dark
지하 자료실의 철문에는 바깥에서 빗장이 걸려 있었다.
@sound metal_creak
@effect flicker
빗장을 걷어 내자 문이 삐걱이며 열렸다.
@voice VO_EP_06_28
@cut 904 check
미래 (11, stand): ……PD님? 정말 PD님이에요?
미래 (11, stand): 국장님이 저를 여기 가뒀어요. 그날 밤 일이 적힌 일지를 찾으러 왔다가…….
연화 (11): 괜찮아요. 이제 괜찮아요.
미래 (12, stand): 방송을 미리 녹음해 둔 건 만약을 위해서였어요. 제가 사라져도 방송이 이어지면, 누군가는 이상하다고 느낄 테니까.
미래 (2, stand): 그리고 PD님이 와 줬네요.
지호 (6, stand): 6시까지 20분. 철거 트럭이 올라오고 있어. 방송국으로 가자.
@effect fade-out
송신탑 창밖으로 바다 끝이 하얗게 밝아 오기 시작했다.
