episode 113 scene 3 next 4 text 680113 if choice 10211

@music TENSION
@sound train
@bg SUBWAY
@effect fade-in
새벽 4시. 등대역 승강장 벤치에 노란 우비를 입은 여자가 앉아 있었다.
@voice VO_EP_03B_02
@cut 906 check
소라 (3, stand): PD님! 여기요! 택시 타고 날아왔어요.
연화 (15): 소라 씨, 정말 왔네요.
소라 (4, stand): 들어 보세요. 2시 31분이에요. 미래 언니 목소리 뒤에 벨 소리, 그리고…… 이거요.
@sound static
잡음 사이로 낮은 뱃고동 소리가 두 번 울렸다.
소라 (14, stand): 이 벨 소리, 옛날 폴더폰 벨이에요. 요즘 이런 전화 쓰는 사람 거의 없거든요. 게다가 뱃고동까지. 언니는 이 방송을 스튜디오가 아니라 바닷가 어딘가에서 녹음한 거예요.
연화 (10): 바닷가라면 등대산 송신탑……. 그리고 폴더폰이라면, 국장님이 아직도 그런 전화를 쓰시는데.
@sound train
@vibrate
@effect shake
그때 선로가 울렸다. 점검 열차가 들어오고 있었다. 터널 안쪽에서 손전등 불빛이 움직였다.
@effect shake
소라 (10, stand): 저 안에 누가 있어요!
choice 1036 timed
option 10361 "혼자 터널로 뛰어든다" bad 402
    @bg TUNNEL
    @effect dark
    소라 씨를 남겨 두고 나는 어둠 속으로 뛰었다.
    @sound heartbeat
    @effect dark
    손전등이 꺼지고, 누군가 내 어깨를 세게 밀쳤다.
    @effect fade-out
    멀리서 소라 씨가 나를 부르는 소리가 들렸다. 그게 마지막이었다.
    end
option 10362 "소라와 함께 비상구로 피한다"
    연화 (6): 소라 씨, 이쪽으로!
    우리는 비상구 안으로 몸을 던졌다. 열차가 지나가고, 손전등 불빛은 사라지고 없었다.
@music MYSTERY
@bg TUNNEL
선로 위에 진주 귀걸이 한 짝과 찢어진 종이가 떨어져 있었다.
@effect recall
"2004년 10월 13일. 02:40 차단기 점검 — 강대호."
소라 (10, stand): 강대호? 월평FM 국장님 아니에요?
연화 (13): 20년 전에 그 사람이 송신탑에 있었어요.
@sound phone_ring
지호 (6): (전화) CCTV에 미래 씨가 찍혔어. 2시 31분, 등대산으로 혼자. 방송국 옥상으로 와. 보여 줄 게 있어.
소라 (2, stand): 저는 녹음 파일을 더 들어 볼게요. 뭐가 나오면 바로 연락할게요!
@effect fade-out
노란 우비가 승강장 끝으로 멀어졌다. 나는 귀걸이를 주머니에 넣었다.
