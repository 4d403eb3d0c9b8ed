episode 103 scene 3 next 4 text 680103
bad 402 scene 2

@music TENSION
@sound train
@bg SUBWAY
@effect fade-in
새벽 4시. 막차가 떠난 등대역 승강장에는 형광등 몇 개만 켜져 있었다.
선로 끝 점검 통로의 철문이 반쯤 열려 있었다.
연화 (4): 이 통로가 등대산 아래까지 이어져 있다고 했지.
@sound footsteps
@cut 104 check
터널 안쪽에서 발소리가 울렸다. 누군가 손전등을 끈 채 움직이고 있었다.
@sound train
@vibrate
@effect shake
그때 선로가 울리기 시작했다. 점검 열차였다.
@effect shake
연화#2 (10): 지금 들어가면……. 어떻게 하지?
choice 1031 timed
option 10311 "터널 안으로 뛰어든다" bad 402
    @bg TUNNEL
    @effect dark
    나는 불빛을 향해 뛰었다. 발소리가 멈추고, 어둠이 나를 감쌌다.
    @sound heartbeat
    @effect dark
    등 뒤에서 누군가 숨을 죽이고 있었다.
    @effect fade-out
    마지막으로 들린 건, 멀어지는 점검 열차의 경적이었다.
    end
option 10312 "역무원을 부른다"
    연화 (4): 저기요! 터널 안에 사람이 있어요!
    역무원이 무전기를 들고 뛰어왔다. 터널 안의 손전등 불빛이 황급히 멀어졌다.
option 10313 "선로 옆 비상구로 피한다"
    @bg TUNNEL
    나는 벽을 따라 비상구로 몸을 피했다. 점검 열차가 바로 옆을 스치고 지나갔다.
    연화 (17): 하마터면…….
@music MYSTERY
@bg TUNNEL
열차가 지나간 뒤, 선로 위에서 작은 것이 반짝였다.
@effect highlight
진주 귀걸이 한 짝. 미래 씨가 방송할 때 늘 하던 것이었다.
그 옆에는 찢어진 종이 한 장이 떨어져 있었다. 오래된 송신탑 운행 일지의 한 페이지였다.
@effect recall
"2004년 10월 13일. 02:40 차단기 점검 — 강대호."
연화 (10): 강대호……. 국장님이 20년 전에 송신탑 엔지니어였다고?
@sound phone_ring
지호 (14): (전화) 어디야? 등대산 입구 CCTV에 미래 씨가 찍혔어. 2시 31분, 혼자 올라가는 모습이야.
연화 (12): 지호야, 통로에서 미래 씨 귀걸이를 찾았어. 국장님 이름이 적힌 일지도.
지호 (6): 거기 가만히 있지 말고, 방송국 옥상으로 와. 보여 줄 게 있어.
@effect fade-out
나는 귀걸이를 손에 꼭 쥐었다. 미래 씨는 아직 어딘가에 있다.
